#!/usr/bin/env bash
# Under a window manager that keeps a managed window on the screen (with-x.sh --wm NAME), the
# slides still go from and to wholly off the screen, watched from outside: the window is first
# shown wholly left of the screen, goes right by 40 pixels a step on its line to the rest
# place, where the window manager has it (in its client list, WM_STATE Normal, with its round
# corners); Esc slides it left by 40 pixels a step until it is last shown wholly off the screen,
# and the program ends with 0. Minimised by M while it slides in, it goes to the window manager
# minimised.
# Usage: slide_off_screen.sh PROGRAM XWATCH
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
xwatch=$2
wmname=${WITH_X_WM:-openbox}

# The places in xwatch -t output $1 while the window was shown, "x y" a line, each once.
shown_places() { awk '$3 == 1 && !seen[$1 " " $2]++ { print $1, $2 }' "$1"; }
# The places in file $1 are steps of $2 pixels along x on one line, the last perhaps shorter
# (it ends at the rest place).
steps_of() {
  awk -v d="$2" 'NR > 1 { s = $1 - x; if ($2 != y || s == 0 || (s != d && !last_short(s))) bad = 1 }
    { x = $1; y = $2 } function last_short(s) { short++; return short == 1 && s * d > 0 && s * s < d * d }
    END { exit bad || NR < 2 }' "$1"
}
managed() { xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")"; }

"$xwatch" -t "$caption" 60000 >"$sandbox/in" & watcher=$!
wait_for 20 connected "$watcher"
sleep 0.1   # it watches the screen once connected
"$prog" & app=$!; pids+=("$app")
wait_for 30 one_main_window || { fail "the main window appears"; finish; }
win=$(main_windows)
wait_for 30 settled "$win" || fail "$wmname: the main window comes to rest at its place"
sleep 0.3   # a step beyond the rest place would come within a tick
kill -TERM "$watcher"; wait "$watcher"
read -r rx ry < <(rest_place "$win")
shown_places "$sandbox/in" >"$sandbox/entering"
echo "slide-in shown at: $(tr '\n' ';' <"$sandbox/entering")"
read -r x0 y0 < <(head -n 1 "$sandbox/entering")
check "$wmname: it is first shown wholly left of the screen (at $x0)" [ $(( x0 + 565 )) -le 0 ]
check "$wmname: it goes right by 40 pixels a step on the line y $ry" steps_of "$sandbox/entering" 40
check "$wmname: it starts from its line ($y0)" [ "$y0" = "$ry" ]
check "$wmname: it is last shown at its rest place $rx,$ry" \
  [ "$(tail -n 1 "$sandbox/entering")" = "$rx $ry" ]
check "$wmname: there the window manager has it" managed "$win"
check "$wmname: in the normal state" is_normal "$win"
# The top left corner is cut round: its first row shows the screen's ground, not the window.
activate "$win" || fail "$wmname: the main window becomes active"
window_at "$win"
import -window root -crop "1x1+$wx+$wy" -depth 8 rgb:"$sandbox/corner" 2>/dev/null
import -window root -crop "1x1+$((wx + 282))+$wy" -depth 8 rgb:"$sandbox/strip" 2>/dev/null
check "$wmname: its corner is cut round" bash -c '! cmp -s "$1" "$2"' _ "$sandbox/corner" "$sandbox/strip"

"$xwatch" -t "$caption" 60000 >"$sandbox/out" & watcher=$!
wait_for 20 connected "$watcher"
sleep 0.1
xdotool key --window "$win" Escape
check "$wmname: Esc ends the program" wait_for 20 ended
wait "$app"; rc=$?
check "$wmname: with status 0 (got $rc)" [ "$rc" -eq 0 ]
kill -TERM "$watcher"; wait "$watcher"
shown_places "$sandbox/out" >"$sandbox/leaving"
echo "slide-out shown at: $(tr '\n' ';' <"$sandbox/leaving")"
read -r xn _ < <(tail -n 1 "$sandbox/leaving")
check "$wmname: Esc slides it left by 40 pixels a step" steps_of "$sandbox/leaving" -40
check "$wmname: from its rest place" [ "$(head -n 1 "$sandbox/leaving")" = "$rx $ry" ]
check "$wmname: until it is last shown wholly off the screen (at $xn)" [ $(( xn + 565 )) -le 0 ]

# M while it slides in: it goes to the window manager minimised, and restored it shows at its
# rest place. On a busy machine the slide-in may be over before M; then the program starts anew.
no_main_window() { [ -z "$(main_windows)" ]; }
for try in 1 2 3; do
  "$prog" & app=$!; pids+=("$app")
  wait_for 30 one_main_window || { fail "$wmname: the main window appears again"; finish; }
  win=$(main_windows)
  window_at "$win"
  [ "$wx" -lt "$rx" ] && { xdotool key m; break; }
  echo "try $try: the slide-in had ended ($wx); a new start"
  stop_program
  wait_for 30 no_main_window
done
check "$wmname: M during the slide-in minimises it" wait_for 20 is_iconic "$win"
check "$wmname: the program still runs" kill -0 "$app"
xdotool windowactivate "$win"
check "$wmname: restored, it shows at its rest place" wait_for 20 settled "$win"
stop_program
finish
