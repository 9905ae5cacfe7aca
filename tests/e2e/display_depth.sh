#!/usr/bin/env bash
# The program on a display of few bits per pixel. On 8 bits, where the toolkit paints
# nothing, it says so in one line on stderr and ends with 1 before any window; on 16 bits it
# paints its window: the settings screen's parchment, not a black window.
# Usage: display_depth.sh PROGRAM refused|painted
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
expect=$2
err=$sandbox/stderr

depth=$(xdpyinfo | sed -n 's/^ *depth of root window: *\([0-9]*\) planes/\1/p')
echo "the display has $depth bits per pixel"

if [ "$expect" = refused ]; then
  "$prog" 2>"$err" & app=$!; pids+=("$app")
  check "the program ends" wait_for 10 ended
  stop_program
  wait "$app"; rc=$?
  check "with status 1 (got $rc)" [ "$rc" -eq 1 ]
  check "having shown no window" [ -z "$(main_windows)" ]
  check "and said why in one line ($(head -c 300 "$err"))" \
    [ "$(grep -c . "$err")" -eq 1 -a "$(grep -c "$depth bits" "$err")" -eq 1 ]
else
  "$prog" 2>"$err" & app=$!; pids+=("$app")
  wait_for 10 one_main_window || { fail "the main window appears"; finish; }
  win=$(main_windows)
  wait_for 10 settled "$win"
  window_at "$win"
  sleep 0.5
  # A stretch of the parchment behind the settings' texts: light, and drawn (many colours).
  shot "$sandbox/parchment.png" 200 400 100 100
  colours=$(convert "$sandbox/parchment.png" -unique-colors -format %w info:)
  light=$(convert "$sandbox/parchment.png" -colorspace Gray -format '%[fx:int(mean*100)]' info:)
  check "the window is painted: $colours colours" [ "$colours" -gt 20 ]
  check "light, as the parchment is (mean $light %)" [ "$light" -gt 60 ]
  painted_all() { ! grep -q "Paint device returned engine == 0" "$err"; }
  check "nothing told of painting that failed" painted_all
  stop_program
fi
finish
