#!/usr/bin/env bash
# A window minimised while it moves: minimised by the window manager during the slide-in it
# stays minimised and comes back, when restored, at its centred place; minimised by M during
# a drag by its title strip, it does not follow the pointer once restored, and while an image
# of the strip is held pressed in, that image is back in its place once restored, whether the
# button is let go before or after; minimised by M during the farewell it does not show again
# before the program ends.
# Usage: minimise_moving.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
fpo=357   # the centred place on the 1280 pixels wide screen

# The window states that window $1 goes through, one a line, from now on into $2; returns once
# the watcher has seen the window shown (it follows its changes from then on).
watch_states() {
  xprop -spy -id "$1" WM_STATE 2>/dev/null | sed -un 's/^[[:space:]]*window state: //p' >"$2" &
  pids+=($!)
  wait_for 30 grep -q Normal "$2"
}
# The states in file $1 do not show the window normal again after it was iconic.
stayed_iconic() { awk '$1 == "Iconic" { i = 1 } i && $1 == "Normal" { bad = 1 } END { exit bad }' "$1"; }
iconic_seen() { grep -q Iconic "$1"; }
no_main_window() { [ -z "$(main_windows)" ]; }
# The strip's images, shot into $1, differ from those shot before.
strip_differs() { shot "$1" 470 0 90 39; ! same_pixels "$sandbox/strip-before.png" "$1"; }
# The strip in $1 is as it was before, or as it is with the sound switched.
as_before_or_switched() {
  same_pixels "$sandbox/strip-before.png" "$1" || same_pixels "$sandbox/strip-switched.png" "$1"
}

# The window manager minimises the window while it is still sliding in. On a busy machine
# the slide-in may be over before that; such a try proves nothing and the program starts anew.
minimised_sliding=0
for try in 1 2 3; do
  "$prog" & app=$!; pids+=("$app")
  wait_for 30 one_main_window || { fail "the main window appears"; finish; }
  win=$(main_windows)
  watch_states "$win" "$sandbox/states-in"
  xdotool windowminimize "$win"
  window_at "$win"
  [ "$wx" -lt "$fpo" ] && { minimised_sliding=1; break; }
  echo "try $try: the slide-in had ended ($wx); a new start"
  stop_program
  wait_for 30 no_main_window
done
check "the window was minimised during its slide-in" [ "$minimised_sliding" -eq 1 ]
check "it is minimised" wait_for 20 iconic_seen "$sandbox/states-in"
check "the slide-in ends while it is minimised (the program's timer stops)" wait_for 20 quiet "$app"
check "it stays minimised while the slide-in goes on" stayed_iconic "$sandbox/states-in"
check "it is still minimised after the slide-in" is_iconic "$win"
xdotool windowactivate "$win"
check "restored, it shows" wait_for 20 is_normal "$win"
wait_for 20 settled "$win"
window_at "$win"
check "at its centred place ($wx, expected $fpo)" [ "$wx" -eq "$fpo" ]

# M minimises the window while it is dragged by its title strip: the release comes while it
# is minimised and never reaches it. Restored, it does not follow the pointer without a button.
point 200 20; xdotool mousedown 1
wait_for 20 quiet "$app"   # the press takes the pointer's place when the program handles it
point 230 25   # the drag has begun
check "dragged, the window follows the pointer" wait_for 20 sh -c "xdotool getwindowgeometry $win | grep -q 'Position: $((wx + 30)),$((wy + 5)) '"
window_at "$win"
xdotool key m
check "M minimises it during the drag" wait_for 20 is_iconic "$win"
xdotool mouseup 1
xdotool windowactivate "$win"
check "restored, it shows" wait_for 20 is_normal "$win"
wait_for 20 still "$win"
window_at "$win"
dragged_x=$wx dragged_y=$wy
point 250 20; sleep 0.2; point 300 25   # the pointer's way over the strip, in two moves
sleep 0.5                               # time for the window to follow, were it dragged
window_at "$win"
check "moves over the strip without a button leave it where it was ($wx,$wy; $dragged_x,$dragged_y)" \
  [ "$wx,$wy" = "$dragged_x,$dragged_y" ]

# M minimises the window while the sound image is held pressed in: its release never reaches
# the window. Restored, the image stands in its place again and the sound is as it was.
activate "$win"
point 300 400
shot "$sandbox/strip-before.png" 470 0 90 39
point 487 19; xdotool mousedown 1
check "held, the sound image shows pressed in" wait_for 20 strip_differs "$sandbox/strip-pressed.png"
xdotool key m
check "M minimises it while the image is held" wait_for 20 is_iconic "$win"
xdotool mouseup 1
point 300 400
xdotool windowactivate "$win"
check "restored, it shows" wait_for 20 is_normal "$win"
wait_for 20 is_active "$win"
check "the sound image stands in its place, the sound unswitched" \
  wait_for 20 shows "$sandbox/strip-before.png" 470 0 90 39

# The same, but restored while the button is still held and let go over the image: the release
# then reaches the image, which does what a release does (switches the sound) and stands in
# its place, not a pixel beyond it.
xdotool key t
# The strip with the sound switched, shot once it shows.
check "T switches the sound" wait_for 20 strip_differs "$sandbox/strip-switched.png"
xdotool key t
check "T switches it back" wait_for 20 shows "$sandbox/strip-before.png" 470 0 90 39
point 487 19; xdotool mousedown 1
check "held again, the sound image shows pressed in" wait_for 20 strip_differs "$sandbox/strip-pressed.png"
xdotool key m
check "M minimises it while the image is held again" wait_for 20 is_iconic "$win"
xdotool windowactivate "$win"
check "restored with the button held, it shows" wait_for 20 is_normal "$win"
wait_for 20 is_active "$win"
point 488 19; sleep 0.2                 # the player's pause before letting go
xdotool mouseup 1
point 300 400
released_in_place() {
  shot "$sandbox/strip-released.png" 470 0 90 39
  as_before_or_switched "$sandbox/strip-released.png"
}
check "let go over it, the sound image stands in its place" wait_for 20 released_in_place

# M minimises the window during the farewell and its slide-out.
activate "$win"
watch_states "$win" "$sandbox/states-out"
xdotool key Escape m
check "the program ends" wait_for 30 ended
stop_program
check "the window was minimised on its way out" iconic_seen "$sandbox/states-out"
check "and did not show again before the end" stayed_iconic "$sandbox/states-out"
finish
