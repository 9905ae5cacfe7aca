#!/usr/bin/env bash
# The program in a Wayland session: weston, with its output a window on this X server and
# XWayland for the X programs of the session. Keys and the pointer are XTest input to
# weston's window, which weston hands on to the window it has focused, as a player's own
# input reaches it.
#  - Told by XDG_SESSION_TYPE, WAYLAND_DISPLAY or a session-wide QT_QPA_PLATFORM=wayland, the
#    program runs through XWayland: its main window is an X window on XWayland's display.
#  - With -platform wayland it runs natively and stays playable: a Wayland client (its
#    toplevel carries the caption, no X window does), its corners are transparent, the question
#    stands centred over the main window, a drag by the title strip moves the window, and Esc
#    on the settings screen ends it with 0 at once.
# Usage: wayland_session.sh PROGRAM   (inside with-x.sh, a screen of 1920x1080)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
prog=$1
x11=$DISPLAY
unset QT_QPA_PLATFORM XDG_SESSION_TYPE WAYLAND_DISPLAY

# weston's output, 1880 x 1000, on a plain ground and without its panel; the compositor socket
# is Wayland's default name, which Qt tries when WAYLAND_DISPLAY is not set.
ground=336699
cat >"$sandbox/weston.ini" <<INI
[shell]
background-color=0xff$ground
panel-position=none
locking=false
INI
weston --backend=x11-backend.so --use-pixman --width=1880 --height=1000 --socket=wayland-0 \
  --xwayland --idle-time=0 --config="$sandbox/weston.ini" --log="$sandbox/weston.log" \
  >"$sandbox/weston.out" 2>&1 & pids+=("$!")
xwayland_display() { sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$sandbox/weston.log" 2>/dev/null; }
output_window() { sed -n 's/.*x11 output [0-9x]*, window id \([0-9]*\).*/\1/p' "$sandbox/weston.log" 2>/dev/null; }
ready() { [ -n "$(xwayland_display)" ] && [ -n "$(output_window)" ]; }
if ! wait_for 20 ready; then
  fail "weston starts with XWayland"; cat "$sandbox/weston.log" "$sandbox/weston.out" >&2; finish
fi
xw=$(xwayland_display) out=$(output_window)
eval "$(xwininfo -id "$out" | awk '/Absolute upper-left X/ { print "ox=" $4 } /Absolute upper-left Y/ { print "oy=" $4 }')"
echo "weston's output at $ox,$oy on $x11, XWayland on $xw"
activate "$out" || fail "weston's output window takes the keyboard"

# The output's pixels, in weston's coordinates, and its ground before any window shows.
shot_output() { import -window root -crop "1880x1000+$ox+$oy" +repage "$1"; }
# The box (x y w h) in which picture $1 differs from picture $2.
box() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -format '%@' info: |
    sed 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\3 \4 \1 \2/'
}
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr 'A-F' 'a-f'; }
# weston's pointer (which it draws) follows the X pointer by its movements within the output
# window: driven against two opposite corners it stands where the X pointer does. Then it
# is kept inside the window, and parked in a corner where no window comes.
xdotool mousemove "$ox" "$oy"; sleep 0.2
xdotool mousemove $((ox + 1879)) $((oy + 999)); sleep 0.2
park() { xdotool mousemove $((ox + 1870)) $((oy + 990)); sleep 0.2; }
park
painted() { shot_output "$sandbox/ground.png"; [ "$(pixel "$sandbox/ground.png" 940 500)" = "$ground" ]; }
wait_for 20 painted || fail "weston paints its ground"
# The output shows nothing but its ground: the windows of a run have gone (weston fades them).
bare() { shot_output "$sandbox/now.png"; same_pixels "$sandbox/ground.png" "$sandbox/now.png"; }
# Shoots the output into $1 once it stands still (a slide, the lid's drop, a fade has ended).
shot_still() {
  shot_output "$1"; sleep 0.3; shot_output "$sandbox/now.png"
  same_pixels "$1" "$sandbox/now.png"
}
# The main window of the program on XWayland's display (as main_windows, on that display).
on_xwayland() { DISPLAY=$xw main_windows; }
has_x_window() { [ -n "$(on_xwayland)" ]; }
# run VAR=VALUE... [-- ARG...]: starts the program in that environment with those arguments,
# its terminal output in $sandbox/out.txt, as $app.
run() {
  local vars=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  env "${vars[@]}" "$prog" "$@" >"$sandbox/out.txt" 2>&1 & app=$!; pids+=("$app")
}
# Ends it with Esc on its X window (the settings screen: no question) and reaps it.
end_x() {
  DISPLAY=$xw xdotool key --window "$(on_xwayland | head -n 1)" Escape 2>/dev/null
  wait_for 10 ended || kill -9 "$app"
  wait "$app"
  wait_for 10 bare || fail "the X window goes"
}

# Through XWayland, however the session is told.
for session in "XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0" \
               "XDG_SESSION_TYPE=wayland" \
               "WAYLAND_DISPLAY=wayland-0" \
               "XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland"; do
  # shellcheck disable=SC2086
  run $session DISPLAY="$xw" WAYLAND_DEBUG=1
  check "with $session: the main window is an X window on XWayland" wait_for 30 has_x_window
  check "with $session: and no Wayland toplevel of the program's" eval '! grep -q xdg_toplevel "$sandbox/out.txt"'
  end_x
done

main_shown() {
  shot_output "$sandbox/now.png"
  read -r mx my mw mh < <(box "$sandbox/ground.png" "$sandbox/now.png")
  [ "${mw:-0}x${mh:-0}" = 565x900 ]
}
# Natively, as asked on the command line.
native=(XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 DISPLAY="$xw")
run "${native[@]}" WAYLAND_DEBUG=1 -- -platform wayland
check "with -platform wayland: the main window shows in weston's output" wait_for 30 main_shown
echo "main window at $mx,$my"
titled() { grep -q "xdg_toplevel@[0-9]*\.set_title(\"$caption\")" "$sandbox/out.txt"; }
check "it is a Wayland toplevel with the caption" titled
check "and no X window has the caption" eval '! has_x_window'

# Where the window stands: its corners are transparent (the ground shows), the rest is its own.
corners() {
  local x y
  for x in "$mx" $((mx + mw - 1)); do
    for y in "$my" $((my + mh - 1)); do
      [ "$(pixel "$sandbox/now.png" "$x" "$y")" = "$ground" ] || return 1
    done
  done
  [ "$(pixel "$sandbox/now.png" $((mx + 20)) $((my + 1)))" != "$ground" ]
}
check "its corners are round: the ground shows through them" corners

# A drag by the title strip, 200 across and 40 up or down (towards the middle of the output,
# where the window stays within it), moves the window along.
bx=$mx by=$my dx=200 dy=40
[ "$mx" -gt 657 ] && dx=-200
[ "$my" -gt 50 ] && dy=-40
xdotool mousemove $((ox + mx + 300)) $((oy + my + 20)) mousedown 1
for i in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((ox + mx + 300 + dx * i / 10)) $((oy + my + 20 + dy * i / 10)); sleep 0.03
done
xdotool mouseup 1
park
moved() { main_shown && [ "$mx,$my" = "$((bx + dx)),$((by + dy))" ]; }
check "a drag by the title strip moves the window by as much ($dx, $dy)" wait_for 10 moved
echo "main window at $mx,$my after the drag"

# The question "Spiel abbrechen?" of a running game (A) stands centred over the main window.
shows_other() { shot_output "$sandbox/now.png"; [ -n "$(box "$1" "$sandbox/now.png")" ]; }
shot_output "$sandbox/settings.png"
xdotool key Return
check "Enter goes on to the board" wait_for 10 shows_other "$sandbox/settings.png"
sleep 0.5
shot_output "$sandbox/board.png"
xdotool key s
# The lid begins to drop (a busy program gets to the key later than the pictures come), then
# has dropped.
check "S starts a game" wait_for 10 shows_other "$sandbox/board.png"
# The question: of the parts that changed (the board's buttons are disabled meanwhile), the
# one of its size; sets qx, qy.
question_shown() {
  shot_output "$sandbox/now.png"
  read -r qx qy < <(convert "$sandbox/game.png" "$sandbox/now.png" -compose difference -composite \
    -threshold 0 -define connected-components:verbose=true -connected-components 8 null: |
    sed -n 's/^ *[0-9]*: 214x141+\([0-9]*\)+\([0-9]*\) .*/\1 \2/p' | head -n 1)
  [ -n "$qx" ]
}
# A busy program may show no new picture for a while as the lid still drops, when it takes no
# key: a player who sees no question presses A again once the board is still.
asked() {
  local try
  for try in 1 2 3; do
    wait_for 10 shot_still "$sandbox/game.png"
    xdotool key a
    wait_for 3 question_shown && return 0
  done
  return 1
}
check "A asks the question" asked
echo "question at $qx,$qy"
check "centred over the main window" [ "$qx,$qy" = "$((mx + (565 - 214) / 2)),$((my + (900 - 141) / 2))" ]
# Its corners are round too: there the main window shows as it did.
question_corners() {
  local x y
  for x in "$qx" $((qx + 213)); do
    for y in "$qy" $((qy + 140)); do
      [ "$(pixel "$sandbox/now.png" "$x" "$y")" = "$(pixel "$sandbox/game.png" "$x" "$y")" ] || return 1
    done
  done
}
check "with round corners: the main window shows through them" question_corners
# In the program's Wayland requests: a toplevel whose parent is the main window's, or a popup
# of the main window's surface.
child() {
  local toplevel surface
  toplevel=$(sed -n "s/.*-> \(xdg_toplevel@[0-9]*\)\.set_title(\"$caption\").*/\1/p" "$sandbox/out.txt" | head -n 1)
  surface=$(sed -n "s/.*-> \(xdg_surface@[0-9]*\)\.get_toplevel(new id $toplevel).*/\1/p" "$sandbox/out.txt")
  [ -n "$toplevel" ] && [ -n "$surface" ] &&
    grep -Eq "set_parent\($toplevel\)|get_popup\(new id xdg_popup@[0-9]+, $surface," "$sandbox/out.txt"
}
check "as a child of the main window" child
xdotool key n
check "N closes it" wait_for 10 eval '! question_shown'
# A click on the close image of the strip asks it too.
xdotool mousemove $((ox + mx + 538)) $((oy + my + 18)) click 1
check "the close image asks it too" wait_for 10 question_shown
check "centred" [ "$qx,$qy" = "$((mx + (565 - 214) / 2)),$((my + (900 - 141) / 2))" ]
park
xdotool key n
check "N closes it" wait_for 10 eval '! question_shown'
# Esc asks again, and J ends the program.
xdotool key Escape
check "Esc asks the question again" wait_for 10 question_shown
xdotool key j
wait_for 10 ended || kill -9 "$app"; wait "$app"; rc=$?
check "J ends the program with 0 (got $rc)" [ "$rc" -eq 0 ]
[ "$rc" -eq 0 ] || grep -v '^\[' "$sandbox/out.txt" | tail -n 20 >&2   # what it said, without its requests
wait_for 10 bare || fail "its windows go"
# Nothing on the terminal but the requests it made, as WAYLAND_DEBUG shows them: Qt warns of
# no pointer warp, which Wayland does not allow.
said() { grep -v '^\[' "$sandbox/out.txt"; }
check "it said nothing on the terminal: $(said | sort | uniq -c | head -n 3)" eval '[ -z "$(said)" ]'

# On the settings screen Esc ends it with 0 at once: nothing slides.
run "${native[@]}" -- -platform wayland
check "started again natively" wait_for 30 main_shown
sleep 0.5
from=$(date +%s%N)
xdotool key Escape
wait_for 10 ended || kill -9 "$app"; wait "$app"; rc=$?
took=$(( ($(date +%s%N) - from) / 1000000 ))
check "Esc ends it with 0 (got $rc)" [ "$rc" -eq 0 ]
# Its slide-out would take 0.3 s more: 31 steps of 10 ms from x 657 out of the output.
check "within 400 ms ($took ms)" [ "$took" -lt 400 ]
finish
