#!/usr/bin/env bash
# The window under the window manager with-x.sh runs (WITH_X_WM): its fixed size is declared
# (minimum = maximum = its size), so that the window manager offers no maximise or resize, and
# a maximise or full-screen request that comes anyway leaves its size and place as they were.
# Esc ends the program with 0.
# Usage: desktops.sh PROGRAM   (inside with-x.sh --wm NAME)
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
wmname=${WITH_X_WM:-openbox}

# Where the window comes to rest is the slide's own matter (some window managers place it
# themselves): here it is enough that it stands still.
"$prog" & app=$!; pids+=("$app")
wait_for 30 one_main_window || { fail "$wmname: the main window appears"; finish; }
win=$(main_windows)
wait_for 30 still "$win" || fail "$wmname: the main window comes to rest"
activate "$win" || fail "$wmname: the main window becomes active"
eval "$(xdotool getwindowgeometry --shell "$win")"
size="$WIDTH by $HEIGHT"
hints=$(xprop -id "$win" WM_NORMAL_HINTS)
check "$wmname: the minimum size is the window's ($size)" \
  grep -q "program specified minimum size: $size" <<<"$hints"
check "$wmname: the maximum size is the window's ($size)" \
  grep -q "program specified maximum size: $size" <<<"$hints"
# What the window manager offers for it (_NET_WM_ALLOWED_ACTIONS): neither maximise nor
# resize.
actions=$(xprop -id "$win" _NET_WM_ALLOWED_ACTIONS)
check "$wmname: no maximise or resize offered ($actions)" \
  bash -c '! grep -qE "MAXIMIZE|RESIZE" <<<"$1"' _ "$actions"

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
