#!/usr/bin/env bash
# A sound device that is slow to start: it takes no sound for the first seconds, so the
# start-up sound and a click on "Weiter" right after the slide-in wait for it longer than the
# click's deadline. The program goes on without waiting longer, keeps its sound, and the
# click on "Start" later on is heard.
# Usage: slow_sound_device.sh PROGRAM   (inside with-x.sh and with-pulse.sh --slow-sink)
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

log=$sandbox/sound.log
export QT_LOGGING_RULES="quorvex.sound=true"
stop_recording() { sleep 0.3; kill "$rec" 2>/dev/null; wait "$rec" 2>/dev/null; }   # and its tail

# The device takes nothing for 4 s from just before the start.
kill -STOP "$WITH_PULSE_DEVICE_PID"
(sleep 4; kill -CONT "$WITH_PULSE_DEVICE_PID") &
resumed=$!
"$prog" 2>"$log" & app=$!; pids+=("$app")
wait_for 30 one_main_window || { fail "the main window appears"; finish; }
win=$(main_windows)
wait_for 30 settled "$win"
window_at "$win"
point 282 827
xdotool click 1
check "the click's sound is late and the program goes on" wait_for 3 grep -q "not yet heard at its deadline" "$log"
wait "$resumed"
check "the device goes on and plays the sounds" wait_for 20 sounds_heard
record "$sandbox/start.raw"
activate "$win"
xdotool key --window "$win" s
wait_for 20 heard "$sandbox/start.raw"
stop_recording
start_rms=$(rms "$sandbox/start.raw")
check "S is heard after the slow start (RMS $start_rms)" louder "${start_rms:-0}" 0.01
grep -q "no sound for now" "$log" && cat "$log" >&2
check "the sound was not given up" sh -c "! grep -q 'no sound for now' '$log'"
stop_program
finish
