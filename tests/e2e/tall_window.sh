#!/usr/bin/env bash
# A factor of the user's that makes the window taller than the screen: --scale 1.5 on
# 1280 x 1024 under a panel of 48 rows at the top. The window (848 x 1350) slides in with its
# top at the work area's top, so that its title strip stays in reach: a drag by it moves the
# window. "Weiter", below the screen's edge, comes up with the window manager's Alt+drag and
# takes a click.
# Usage: tall_window.sh PROGRAM XWATCH   (inside with-x.sh, a screen of 1280x1024)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
prog=$1 xwatch=$2
panel=48

# The work area the window manager announces, set once it has announced its own (which
# would otherwise overwrite it).
announced() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '; }
wait_for 5 announced
sleep 0.3
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, $panel, 1280, $(( 1024 - panel ))"

"$xwatch" "$caption" 60000 >"$sandbox/positions" & watcher=$!
wait_for 20 connected "$watcher"
sleep 0.1   # it watches the screen once connected
"$prog" --scale 1.5 & app=$!; pids+=("$app")
check "the main window appears" wait_for 30 one_main_window
win=$(main_windows)
wait_for 30 settled "$win"
window_at "$win"
read -r ww wh < <(xdotool getwindowgeometry "$win" | sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
echo "window at $wx,$wy, $ww x $wh"
near() { [ $(( $1 - $2 )) -le 1 ] && [ $(( $2 - $1 )) -le 1 ]; }  # within a pixel

check "the user's factor is taken as it is: 848x1350 ($ww x $wh)" [ "${ww}x${wh}" = 848x1350 ]
check "its top stands at the work area's top, under the panel ($wy)" \
  near "$wy" "$panel"
check "across it is centred ($wx)" near "$wx" 216
# The slide-in runs along that line and ends at the rest place.
sleep 0.3   # a step beyond the rest place would come within a tick
kill -TERM "$watcher"; wait "$watcher"
slide=$(awk '!($1 == 0 && $2 == 0)' "$sandbox/positions")
echo "slide-in seen at: $(echo $slide | tr '\n' ' ')"
on_line() { [ -n "$slide" ] && ! awk -v y="$wy" '$2 != y { bad = 1 } END { exit !bad }' <<<"$slide"; }
check "the slide-in keeps the window's top at $wy" on_line
check "and ends at the rest place" [ "$(tail -n 1 <<<"$slide")" = "$wx $wy" ]

# The title strip is in reach: a drag by it moves the window by the pointer's movement, down
# and back up to the top. (The press takes the pointer's place when the program handles it:
# let it come first.)
drag_strip() { # drag_strip DY: from a point of the strip, 5 steps of DY/5
  xdotool mousemove $(( wx + 400 )) $(( wy + 30 )) mousedown 1; sleep 0.3
  for step in 1 2 3 4 5; do xdotool mousemove_relative -- 0 $(( $1 / 5 )); sleep 0.05; done
  xdotool mouseup 1; sleep 0.3
}
drag_strip 100
read -r dx dy < <(xdotool getwindowgeometry "$win" | sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')
# (Qt places the window in its own pixels: at 1.5 a position may round a pixel off.)
check "a drag by the title strip moves the window by 0,100 ($((dx - wx)),$((dy - wy)))" \
  sh -c "[ $dx -eq $wx ] && [ $(( dy - wy - 100 )) -ge -1 ] && [ $(( dy - wy - 100 )) -le 1 ]"
wx=$dx wy=$dy
drag_strip -100
window_at "$win"
check "and a drag back up brings its top to the panel again ($wy)" \
  sh -c "[ $(( wy - panel )) -ge -2 ] && [ $(( wy - panel )) -le 2 ]"

# "Weiter" (at 282, 827 of the window's own pixels) stands below the screen's edge; the window
# manager's Alt+drag brings it up, and a click on it shows the board.
xdotool mousemove $(( wx + 400 )) 1000 keydown alt mousedown 1; sleep 0.3
for step in $(seq 9); do xdotool mousemove_relative -- 0 -100; sleep 0.05; done
xdotool mouseup 1 keyup alt; sleep 0.5
window_at "$win"
weiter_y=$(( wy + 827 * 3 / 2 ))
check "Alt+drag brings Weiter onto the screen (at $weiter_y)" \
  sh -c "[ $weiter_y -ge 0 ] && [ $weiter_y -lt 1024 ]"
xdotool mousemove $(( wx + 282 * 3 / 2 )) "$weiter_y"; sleep 0.3
import -window root "$sandbox/before.png"
xdotool click 1; sleep 1
import -window root "$sandbox/after.png"
changed=$(compare -metric AE "$sandbox/before.png" "$sandbox/after.png" null: 2>&1)
check "a click on Weiter turns the settings screen into the board ($changed pixels changed)" \
  [ "${changed%%[^0-9]*}" -gt 50000 ]
check "the program still runs" kill -0 "$app"
stop_program
finish
