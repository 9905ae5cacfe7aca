#!/usr/bin/env bash
# The program's sounds through a real sound server: the start-up jingle is heard; after the
# sound switch (key T) the farewell is silent, and the file remembers it.
# Usage: program_sound.sh PROGRAM   (inside with-x.sh and with-pulse.sh)
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

stop_recording() { sleep 0.2; kill "$rec" 2>/dev/null; wait "$rec" 2>/dev/null; }   # and its tail

record "$sandbox/start.raw"
"$prog" & app=$!; pids+=("$app")
check "the main window appears" wait_for 30 one_main_window
wait_for 20 heard "$sandbox/start.raw" && wait_for 20 sounds_heard
stop_recording
start_rms=$(rms "$sandbox/start.raw")
check "the start-up sound is heard (RMS $start_rms)" louder "${start_rms:-0}" 0.01

win=$(main_windows)
activate "$win"
window_at "$win"
shot "$sandbox/sound-on.png" 470 2 35 35
xdotool key --window "$win" t
check "T switches the sound image" wait_for 20 changed "$sandbox/sound-on.png" 470 2 35 35
record "$sandbox/end.raw"
xdotool key --window "$win" Escape
check "Esc ends the program" wait_for 30 ended
stop_recording
end_rms=$(rms "$sandbox/end.raw")
check "with sound off the farewell is silent (RMS $end_rms)" sh -c "! awk -v a='${end_rms:-1}' 'BEGIN { exit !(a > 0.001) }'"
check "the settings file says ton=0" grep -q $'^ton=0\r$' "$HOME/Documents/Qvrx_Stg.ini"
finish
