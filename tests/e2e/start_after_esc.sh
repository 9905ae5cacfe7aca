#!/usr/bin/env bash
# A start right after Esc, while the first window is still on its way out: the new start
# waits for the first to end and then is the first instance itself, with the settings the
# first one saved. Usage: start_after_esc.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
ini="$HOME/Documents/Qvrx_Stg.ini"

# The first instance has taken Esc: its main thread sleeps in the farewell pause (in
# clock_nanosleep), or its window slides out, left of its rest place.
pausing() { local nr _; read -r nr _ <"/proc/$first/syscall" 2>/dev/null && [ "$nr" = 230 ]; }
sliding_out() { window_at "$win"; [ "$wx" -lt "$rest_x" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# The window of the new process (the X server may give it the old window's id again).
pid_of() { xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/^_NET_WM_PID(CARDINAL) = //p'; }
new_window() { one_main_window && [ "$(pid_of "$(main_windows)")" = "$second" ]; }

# The new start comes during the farewell pause, and during the slide-out.
for when in pausing sliding_out; do
  echo "-- a start while the first is ${when/_/ }"
  rm -f "$ini"
  "$prog" & first=$!; pids+=("$first")
  check "the first start shows its main window" wait_for 30 one_main_window
  win=$(main_windows)
  wait_for 30 settled "$win"
  rest_x=$wx
  activate "$win"
  shot "$sandbox/options.png" $options_area
  xdotool key 8        # eight colours: a setting the next start must read back
  check "8 marks eight colours" wait_for 20 changed "$sandbox/options.png" $options_area
  xdotool key Escape
  check "the first has taken Esc ($when)" wait_for 20 "$when"
  "$prog" & second=$!; pids+=("$second")
  check "the first instance ends" wait_for 30 ended "$first"
  check "the first saved eight colours" grep -q $'^acht=8\r$' "$ini"
  if ! wait_for 30 new_window; then
    fail "the new start shows its own main window"
    kill -9 "$second" 2>/dev/null
    continue
  fi
  echo "ok: the new start shows its own main window"
  check "and keeps running" kill -0 "$second"
  win2=$(main_windows)
  wait_for 30 settled "$win2"
  activate "$win2"
  rm -f "$ini"
  xdotool key Escape
  check "the new instance ends on Esc" wait_for 30 ended "$second"
  check "having read the eight colours at its start" grep -q $'^acht=8\r$' "$ini"
done

finish
