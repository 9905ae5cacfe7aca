#!/usr/bin/env bash
# A start right after Esc, while the first window is still on its way out: the new start
# waits for the first to end and then is the first instance itself, with the settings the
# first one saved. Usage: start_after_esc.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
ini="$HOME/Documents/Qvrx_Stg.ini"

# Delays after Esc: during the farewell pause (the first has taken the key by then), and
# during the slide-out.
for delay in 0.1 0.35; do
  echo "-- start ${delay} s after Esc"
  rm -f "$ini"
  "$prog" & first=$!; pids+=("$first")
  check "the first start shows its main window" wait_for 10 one_main_window
  win=$(main_windows)
  wait_for 10 settled "$win"
  xdotool windowactivate --sync "$win" 2>/dev/null
  wait_for 5 is_active "$win"
  xdotool key 8        # eight colours: a setting the next start must read back
  sleep 0.2
  xdotool key Escape
  sleep "$delay"
  "$prog" & second=$!; pids+=("$second")
  ended() { ! kill -0 "$1" 2>/dev/null; }
  check "the first instance ends" wait_for 10 ended "$first"
  check "the first saved eight colours" grep -q $'^acht=8\r$' "$ini"
  # The window of the new process (the X server may give it the old window's id again).
  pid_of() { xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/^_NET_WM_PID(CARDINAL) = //p'; }
  new_window() { one_main_window && [ "$(pid_of "$(main_windows)")" = "$second" ]; }
  if ! wait_for 10 new_window; then
    fail "the new start shows its own main window"
    kill -9 "$second" 2>/dev/null
    continue
  fi
  echo "ok: the new start shows its own main window"
  check "and keeps running" kill -0 "$second"
  win2=$(main_windows)
  wait_for 10 settled "$win2"
  xdotool windowactivate --sync "$win2" 2>/dev/null
  wait_for 5 is_active "$win2"
  rm -f "$ini"
  xdotool key Escape
  check "the new instance ends on Esc" wait_for 10 ended "$second"
  check "having read the eight colours at its start" grep -q $'^acht=8\r$' "$ini"
done

finish
