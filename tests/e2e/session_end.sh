#!/usr/bin/env bash
# The session ends around the program: a termination signal, the display connection cut
# (as xkill does), or the main window destroyed by another client. Each time a settings
# change made just before is in the file, the process ends (without a crash), and a new start
# shows a window.
# Usage: session_end.sh PROGRAM XPOKE
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
xpoke=$2
ini="$HOME/Documents/Qvrx_Stg.ini"
ended() { ! kill -0 "$app" 2>/dev/null; }

# start WHERE [LAUNCHER...]: the program up, 8 colours chosen on the settings screen, then to
# WHERE: settings (stays), game (a game runs), question (the abort question is open). Started
# as from a terminal, unless through LAUNCHER: a job that this script puts in the background
# would have SIGINT ignored.
start() {
  local launcher=(env --default-signal=INT)
  [ $# -gt 1 ] && launcher=("${@:2}")
  rm -f "$ini"
  "${launcher[@]}" "$prog" & app=$!; pids+=("$app")
  wait_for 30 one_main_window || { fail "$1: no window"; return 1; }
  win=$(main_windows)
  wait_for 30 settled "$win"
  activate "$win"
  shot "$sandbox/options.png" $options_area
  xdotool key --window "$win" 8
  wait_for 20 changed "$sandbox/options.png" $options_area || fail "$1: 8 marks eight colours"
  case $1 in
    game|question)
      to_board xdotool mousemove --window "$win" 280 826 click 1 || fail "$1: Weiter shows the board"
      to_game xdotool key --window "$win" s || fail "$1: S starts a game" ;;
  esac
  if [ "$1" = question ]; then
    xdotool key --window "$win" a
    wait_for 20 has_question || fail "question: the question is not open"
  fi
}
saved() { # what
  check "$1: the process ends" wait_for 30 ended
  check "$1: the change is in the file" grep -q $'^acht=8\r$' "$ini"
}

for sig in TERM HUP INT; do
  start settings
  kill -"$sig" "$app"
  saved "SIG$sig"
done

# A hangup or an interrupt that the program was started to ignore (nohup; a job that a script
# put in the background) leaves it running; a termination still ends it with the change saved.
for sig in HUP INT; do
  if [ "$sig" = HUP ]; then start settings nohup; else start settings env --ignore-signal=INT; fi
  kill -"$sig" "$app"
  sleep 1   # time for the signal to end it, were it not ignored
  check "SIG$sig ignored from the start: the program keeps running" kill -0 "$app"
  check "SIG$sig ignored from the start: its window stays" one_main_window
  kill -TERM "$app"
  saved "SIGTERM after an ignored SIG$sig"
done

start settings
xkill -id "$win" >/dev/null
saved "display connection cut"
wait "$app"; rc=$?
check "display connection cut: the process ends without a crash (status $rc)" [ "$rc" -lt 128 ]

for where in settings game question; do
  start "$where"
  "$xpoke" destroy "$win"
  saved "window destroyed ($where)"
  "$prog" & app=$!; pids+=("$app")
  check "window destroyed ($where): a new start shows a window" wait_for 30 one_main_window
  kill "$app"; wait_for 30 ended
done
finish
