#!/usr/bin/env bash
# The window under the window manager with-x.sh runs (WITH_X_WM): its fixed size is declared
# (minimum = maximum = its size, and no maximise or resize among the functions it offers), and
# a maximise or full-screen request that comes anyway leaves its size and place as they were.
# Esc ends the program with 0.
# Usage: desktops.sh PROGRAM   (inside with-x.sh --wm NAME)
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
wmname=${WITH_X_WM:-openbox}

start_program
eval "$(xdotool getwindowgeometry --shell "$win")"
size="$WIDTH by $HEIGHT"
hints=$(xprop -id "$win" WM_NORMAL_HINTS)
check "$wmname: the minimum size is the window's ($size)" \
  grep -q "program specified minimum size: $size" <<<"$hints"
check "$wmname: the maximum size is the window's ($size)" \
  grep -q "program specified maximum size: $size" <<<"$hints"
# _MOTIF_WM_HINTS: flags (functions, decorations), functions: move, minimise, close (0x2c).
check "$wmname: no resize or maximise among the functions offered, no decorations" \
  grep -q "= 0x3, 0x2c, 0x0," <<<"$(xprop -id "$win" _MOTIF_WM_HINTS)"

geometry() { xdotool getwindowgeometry "$win" | sed -n 's/^ *\(Position\|Geometry\): //p' | xargs; }
# Where a window manager refuses the request nothing changes, so there is no event to wait
# for: the check looks after a second in which it could have acted.
before=$(geometry)
for request in maximized_vert,maximized_horz fullscreen; do
  wmctrl -i -r "$win" -b "add,$request"
  sleep 1
  check "$wmname: a $request request leaves size and place ($before; now $(geometry))" \
    [ "$(geometry)" = "$before" ]
  check "$wmname: and the window is not in that state" \
    sh -c "! xprop -id $win _NET_WM_STATE | grep -qi '${request%%,*}'"
done

xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --window "$win" Escape
check "$wmname: Esc ends the program" wait_for 10 ended
wait "$app"; rc=$?
check "$wmname: with status 0 (got $rc)" [ "$rc" -eq 0 ]
finish
