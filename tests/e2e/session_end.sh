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
  wait_for 10 one_main_window || { fail "$1: no window"; return 1; }
  win=$(main_windows)
  wait_for 10 settled "$win"
  xdotool windowactivate --sync "$win" 2>/dev/null
  xdotool key --window "$win" 8
  case $1 in
    game|question)
      xdotool mousemove --window "$win" 280 826 click 1   # Weiter
      sleep 0.8
      xdotool key --window "$win" s
      sleep 1.5 ;;
  esac
  if [ "$1" = question ]; then
    xdotool key --window "$win" a
    sleep 0.5
    [ "$(visible_quorvex_windows | wc -l)" -ge 2 ] || fail "question: the question is not open"
  fi
}
saved() { # what
  check "$1: the process ends" wait_for 5 ended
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
  sleep 1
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
  check "window destroyed ($where): a new start shows a window" wait_for 10 one_main_window
  kill "$app"; wait_for 5 ended
done
finish
