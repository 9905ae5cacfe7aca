#!/usr/bin/env bash
# A sound server that stops answering (kill -STOP) holds up neither the start, nor a sound,
# nor the end: stopped before the start, and stopped while the program runs. Each time the
# program's sound diagnostics say why it went silent.
# Usage: sound_server_stopped.sh PROGRAM   (inside with-x.sh and with-pulse.sh)
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
server=$WITH_PULSE_PID
trap 'kill -CONT "$server" 2>/dev/null; cleanup_sandbox' EXIT

ended() { ! kill -0 "$app" 2>/dev/null; }
# Minimising plays the click and waits for it to be heard; then Esc ends the program.
minimise_and_end() { # what
  local win
  win=$(main_windows)
  activate "$win"
  xdotool key t   # sound off and on again: a click without waiting
  xdotool key t
  sleep 0.3       # the player's pause: the click is under way when M comes
  xdotool key m
  check "$1: M minimises at once" wait_for 2 is_iconic "$win"
  xdotool windowactivate "$win"
  check "$1: the window is back" wait_for 3 is_normal "$win"
  xdotool key --window "$win" Escape
  check "$1: Esc ends the program within a few seconds" wait_for 4 ended
}

log=$sandbox/sound.log
said() { grep -Eq "quorvex.sound: no sound for now: ($1)" "$log"; }
export QT_LOGGING_RULES="quorvex.sound=true"

kill -STOP "$server"
"$prog" 2>"$log" & app=$!; pids+=("$app")
check "server stopped before the start: the main window appears" wait_for 4 one_main_window
wait_for 30 settled "$(main_windows)"
minimise_and_end "server stopped before the start"
check "server stopped before the start: the log says the device did not open in time" \
  said "the audio device did not open within 400 ms|the audio device opened later than 400 ms"

kill -CONT "$server"
"$prog" 2>"$log" & app=$!; pids+=("$app")
check "server running: the main window appears" wait_for 30 one_main_window
wait_for 30 settled "$(main_windows)"
check "server running: the start-up sound is heard; the device is open" wait_for 20 sounds_heard
kill -STOP "$server"
minimise_and_end "server stopped while the program runs"
kill -CONT "$server"
check "server stopped while the program runs: the log says the device stalled" \
  said "the audio device stopped taking sound|the audio device stopped \\("
unset QT_LOGGING_RULES

"$prog" & app=$!; pids+=("$app")
check "a new start shows a window" wait_for 30 one_main_window
finish
