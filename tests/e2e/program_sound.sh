#!/usr/bin/env bash
# The program's sounds through a real sound server: the start-up jingle is heard; after the
# sound switch (key T) the farewell is silent, and the file remembers it.
# Usage: program_sound.sh PROGRAM   (inside with-x.sh and with-pulse.sh)
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

record() { parec -d spk.monitor --raw --format=s16le --channels=1 --rate=22050 >"$1" & rec=$!; }
stop_recording() { sleep 0.2; kill "$rec" 2>/dev/null; wait "$rec" 2>/dev/null; }
rms() { sox -t raw -r 22050 -e signed -b 16 -c 1 "$1" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }
louder() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

record "$sandbox/start.raw"
"$prog" & app=$!; pids+=("$app")
check "the main window appears" wait_for 10 one_main_window
sleep 1.5
stop_recording
start_rms=$(rms "$sandbox/start.raw")
check "the start-up sound is heard (RMS $start_rms)" louder "${start_rms:-0}" 0.01

win=$(main_windows)
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --window "$win" t
sleep 0.5
record "$sandbox/end.raw"
xdotool key --window "$win" Escape
ended() { ! kill -0 "$app" 2>/dev/null; }
check "Esc ends the program" wait_for 5 ended
stop_recording
end_rms=$(rms "$sandbox/end.raw")
check "with sound off the farewell is silent (RMS $end_rms)" sh -c "! awk -v a='${end_rms:-1}' 'BEGIN { exit !(a > 0.001) }'"
check "the settings file says ton=0" grep -q $'^ton=0\r$' "$HOME/Documents/Qvrx_Stg.ini"
finish
