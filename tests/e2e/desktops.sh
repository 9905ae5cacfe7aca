#!/usr/bin/env bash
# The window under the window manager with-x.sh runs (WITH_X_WM), watched from outside the
# program. The slide-in: it begins once the window manager has put the window on the screen,
# also when the window manager is slow to do so (held up here while the program starts), goes
# right by 40 pixels every 10 ms along one line and comes to rest at the centred place in the
# work area. Its fixed size is declared (minimum = maximum = its size), so that the window
# manager offers no maximise or resize, and a maximise or full-screen request that comes anyway
# leaves its size and place as they were. The abort question stays above the main window when
# a click on the title strip brings that forward; M minimises both, and activating the main
# window (as a taskbar does) brings both back. A drag by the title strip moves the window by
# just the pointer's movement. Esc slides it out to the left, 40 pixels a step, and ends the
# program with 0.
# Usage: desktops.sh PROGRAM XWATCH   (inside with-x.sh --wm NAME)
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
xwatch=$2
wmname=${WITH_X_WM:-openbox}

# The window is seen coming from wholly off the screen and going there. Where the window
# manager keeps a managed window on the screen, the program slides it unmanaged; under openbox
# it slides managed, and openbox keeps up to 57 columns of it on the screen (the edge: the most
# of the window a check allows to be seen at the first and last place). fluxbox shows a new
# window at x 0 before it lets it go, and the window slides on from there; it leaves as under
# openbox. Under kwin the window slides managed too (see the program's choice).
edge=0
case $wmname in
  openbox) enters_unseen=1 leaves_unseen=1 edge=57 ;;
  fluxbox) enters_unseen=0 leaves_unseen=1 edge=57 ;;
  # kwin keeps the window on the screen: it is seen at x 0 first and last.
  kwin_x11) enters_unseen=0 leaves_unseen=0 edge=57 ;;
  *) enters_unseen=1 leaves_unseen=1 ;;
esac
# The places in xwatch -t output $1 while the window was shown: "x y ms" a line. 0,0 is left
# out: kwin reparents a window it takes over into a frame at 0,0 and moves the frame to the
# window's place within the same millisecond, and the window never rests there.
shown_places() {
  awk '$3 == 1 && ($1 != 0 || $2 != 0) && ($1 != x || $2 != y) { print $1, $2, $4; x = $1; y = $2 }' "$1"
}

# The start, with the window manager held up for 0.3 s as the program shows its window (as a
# busy machine holds it up).
wm=${WITH_X_WM_PID:-}
check "$wmname: its process is found ($wm)" [ -n "$wm" ]
"$xwatch" -t "$caption" 60000 >"$sandbox/in" & watcher=$!
wait_for 20 connected "$watcher"
sleep 0.1   # it watches the screen once connected
kill -STOP $wm
"$prog" & app=$!; pids+=("$app")
sleep 0.3   # the window manager held up: on purpose
kill -CONT $wm
wait_for 30 one_main_window || { fail "the main window appears"; finish; }
win=$(main_windows)
wait_for 30 settled "$win" || fail "$wmname: the main window comes to rest at its place"
sleep 0.3   # a step beyond the rest place would come within a tick
kill -TERM "$watcher"; wait "$watcher"
window_at "$win"
activate "$win" || fail "$wmname: the main window becomes active"

# The rest place: centred on the screen, kept inside the work area (lib.sh's rest_place).
# (kwin sets no work area: it is the screen then).
read -r ax ay aw ah < <(xprop -root -notype _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //; s/,//gp' | cut -d' ' -f1-4)
[ -n "${ah:-}" ] || read -r ax ay aw ah < <(echo 0 0 "$(xdotool getdisplaygeometry)")
read -r rx ry < <(rest_place "$win")
window_at "$win"
check "$wmname: it rests at $rx,$ry, centred in the work area $ax,$ay ${aw}x$ah ($wx,$wy)" \
  [ "$wx,$wy" = "$rx,$ry" ]

mapfile -t entering < <(shown_places "$sandbox/in")
echo "slide-in seen at: $(printf '%s; ' "${entering[@]}")"
# Places the window manager makes within the millisecond it maps the window are not seen: the
# first place shown is the last of them (icewm maps it at -565 and puts it at 0 at once).
while [ ${#entering[@]} -gt 1 ] && [ "${entering[0]##* }" = "${entering[1]##* }" ]; do
  entering=("${entering[@]:1}")
done
read -r x0 _ t0 <<<"${entering[0]:-none}"
read -r xn _ tn <<<"${entering[-1]:-none}"
on_line=1 grid=1
for p in "${entering[@]}"; do
  read -r x y _ <<<"$p"
  [ "$y" = "$ry" ] || on_line=0
  [ "$x" = "$rx" ] || [ "$x" = "$x0" ] || [ $(( (x + 565) % 40 )) -eq 0 ] || grid=0
done
check "$wmname: it is first shown at the screen's left edge or left of it, not further in ($x0)" \
  [ "$x0" -le 0 ]
check "$wmname: the slide-in keeps to the line of the rest place, y $ry" [ "$on_line" -eq 1 ]
check "$wmname: it goes right on the 40-pixel grid from -565" [ "$grid" -eq 1 ]
# From the first place shown to the rest, every step of the grid is seen, 10 ms apart: a slide
# that ran while the window manager was held up shows its steps at once, or not at all.
steps=$(( (rx - x0 + 39) / 40 ))
check "$wmname: it is seen at nearly every one of the $steps places from $x0 on (${#entering[@]})" \
  [ "${#entering[@]}" -ge "$steps" ]
check "$wmname: at its pace, 10 ms a step (the slide shown took $(( tn - t0 )) ms)" \
  [ $(( tn - t0 )) -ge $(( steps * 5 )) ]
if [ "$enters_unseen" -eq 1 ]; then
  check "$wmname: it comes from off the screen (first shown at $x0)" [ $(( x0 + 565 )) -le $edge ]
else
  echo "not checked: $wmname shows a new window on the screen (first shown at $x0)"
fi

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

# The abort question of a game: a click on the title strip makes the main window active, and
# the question stays above it once the window manager has restacked them.
activate "$win" || fail "$wmname: the main window becomes active"
check "$wmname: Enter shows the board" to_board xdotool key Return   # "Weiter"
check "$wmname: Enter starts a game" to_game xdotool key Return      # "Start"
xdotool key a
wait_for 20 has_question || { fail "$wmname: A asks the abort question"; finish; }
q=$(question)
stacking() { xprop -root _NET_CLIENT_LIST_STACKING; }
restacked() { local a; a=$(stacking); sleep 0.3; [ "$(stacking)" = "$a" ]; }
point 200 20; xdotool click 1
check "$wmname: a click on the title strip makes the main window active" wait_for 20 is_active "$win"
wait_for 20 restacked
check "$wmname: the question stays above the main window ($(stacking))" stacked_above "$q" "$win"

# M in the question minimises both windows; activated as a taskbar does (_NET_ACTIVE_WINDOW
# from a pager, which xdotool sends), the main window comes back with the question above it.
activate "$q" || fail "$wmname: the question becomes active"
xdotool key m
check "$wmname: M in the question minimises the main window" wait_for 20 minimised "$win"
check "$wmname: and the question" wait_for 20 minimised "$q"
xdotool windowactivate "$win" 2>/dev/null
check "$wmname: activated, the main window is restored" wait_for 20 restored "$win"
check "$wmname: and the question with it" wait_for 20 restored "$q"
check "$wmname: the question above it" wait_for 20 stacked_above "$q" "$win"
activate "$q" || fail "$wmname: the question becomes active"
xdotool key j
check "$wmname: J answers it and gives the game up" wait_for 20 no_question

# A drag by the title strip: the window follows the pointer by just its movement, right and
# down, then left and up, and stays where it is let go.
activate "$win" || fail "$wmname: the main window becomes active"
window_at "$win"
sx=$wx sy=$wy
# at X Y: the window stands at X, Y of the screen.
at() { [ "$(xdotool getwindowgeometry "$win" | sed -n 's/^ *Position: \([-0-9]*,[-0-9]*\).*/\1/p')" = "$1,$2" ]; }
# The program is held up from the press until the pointer has moved, as a busy machine holds
# it up: it goes by where the pointer was at the press, not where it is once it gets there.
point 200 20
kill -STOP "$app"
xdotool mousedown 1
point 230 25
kill -CONT "$app"
check "$wmname: dragged, the window follows the pointer by 30,5" wait_for 20 at $((sx + 30)) $((sy + 5))
point 140 8
check "$wmname: and by -60,-12" wait_for 20 at $((sx - 60)) $((sy - 12))
xdotool mouseup 1
wait_for 20 still "$win"
check "$wmname: let go, it stays there" at $((sx - 60)) $((sy - 12))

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
window_at "$win"
"$xwatch" -t "$caption" 60000 >"$sandbox/out" & watcher=$!
wait_for 20 connected "$watcher"
sleep 0.1   # it watches the screen once connected
xdotool key --window "$win" Escape
check "$wmname: Esc ends the program" wait_for 20 ended
ended || kill -9 "$app"
wait "$app"; rc=$?
check "$wmname: with status 0 (got $rc)" [ "$rc" -eq 0 ]
kill -TERM "$watcher"; wait "$watcher"
mapfile -t leaving < <(shown_places "$sandbox/out")
echo "slide-out seen at: $(printf '%s; ' "${leaving[@]}")"
# A busy window manager may report places it had already reported once more (xfwm4 does):
# each place counts where it was first seen.
mapfile -t leaving < <(printf '%s\n' "${leaving[@]}" | awk '!seen[$1]++')
read -r xn _ <<<"${leaving[-1]:-none}"
left=1
for ((i = 1; i < ${#leaving[@]}; i++)); do
  read -r x _ <<<"${leaving[i]}"; read -r prev _ <<<"${leaving[i-1]}"
  # Each a step of 40 to the left, the last one perhaps clamped by the window manager.
  [ $(( prev - x )) -eq 40 ] || { [ "$i" -eq $(( ${#leaving[@]} - 1 )) ] && [ "$x" -lt "$prev" ]; } || left=0
done
check "$wmname: Esc slides it out to the left, 40 pixels a step (${#leaving[@]} places)" \
  sh -c "[ $left = 1 ] && [ ${#leaving[@]} -ge $(( (wx - xn) / 40 )) ]"
if [ "$leaves_unseen" -eq 1 ]; then
  check "$wmname: until it is off the screen (last shown at $xn)" [ $(( xn + 565 )) -le $edge ]
else
  echo "not checked: $wmname keeps the window on the screen (last shown at $xn)"
fi
finish
