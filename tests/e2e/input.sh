#!/usr/bin/env bash
# Input as the X server delivers it: the second press of a double click is a press; only
# the buttons take the keyboard focus; a sliding peg keeps its place in the stacking order,
# under the pictures and labels that come after it.
# Usage: input.sh PROGRAM XKEPT
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
xkept=$2

double_click() { point "$1" "$2"; xdotool click --repeat 2 --delay 60 1; }

start_program
# A double click on the duplicates mark switches twice; one on the sound image switches
# twice and leaves the image where it was. (Both are seen once the board shows after them.)
shot "$sandbox/laut-before.png" 470 2 35 35
shot "$sandbox/settings.png" 140 530 300 200
double_click 163 658          # the duplicates mark
sleep 0.5                     # the player's pause: two double clicks, not one quadruple click
double_click 487 19           # the sound image

# Tab on the settings screen keeps the focus on "Weiter", the only button there: Enter goes
# on to the board.
check "Tab, Tab, Enter on the settings screen shows the board" to_board xdotool key Tab Tab Return
shot "$sandbox/laut-after.png" 470 2 35 35
check "after a double click the sound image stands where it stood" \
  same_pixels "$sandbox/laut-before.png" "$sandbox/laut-after.png"
# With "Einstellungen" focused, a click on the board leaves the focus there.
point 282 827; xdotool click 1                # "Weiter" (on the board: the board)
xdotool key Tab
point 450 700; xdotool click 1
xdotool key Return
check "a click on the board keeps the focus: Enter opens the settings" \
  wait_for 20 shows "$sandbox/settings.png" 140 530 300 200
xdotool key Escape
check "the program ends" wait_for 30 ended
stop_program
check "the duplicates setting is as before the double click (dopp=0)" saved dopp=0
check "sound is on after two switches (ton=1)" saved ton=1

# The fourth peg of the first row passes the hint "Spielsteine anklicken" and stays under it.
# A row that happens to be the code wins the game, whose result then hides the hint and shows
# the heart below the palette: such a try proves nothing, and a new game is played.
heart() { shot "$1" 380 440 130 100; }
no_main_window() { [ -z "$(main_windows)" ]; }
played=0
for try in 1 2 3; do
  start_program
  check "Enter shows the board" to_board xdotool key Return
  check "Enter starts a game" to_game xdotool key Return
  { place 411 330 1 0 && place 444 330 1 1 && place 411 363 1 2; } ||   # red, aqua, yellow
    fail "the red, aqua and yellow pegs land in the first row"
  heart "$sandbox/playing.png"
  "$xkept" $((wx + 396)) $((wy + 283)) 22 12 715909 1200 >"$sandbox/kept" &
  watcher=$!
  wait_for 20 connected "$watcher"
  sleep 0.1   # its first look follows at once
  place 477 330 1 3 || fail "the blue peg lands in the first row"
  wait "$watcher"
  heart "$sandbox/after.png"
  same_pixels "$sandbox/playing.png" "$sandbox/after.png" && { played=1; break; }
  echo "try $try: the row was the code; a new game"
  stop_program
  wait_for 30 no_main_window
  : >"$sandbox/kept"
done
check "a row that is not the code was played" [ "$played" -eq 1 ]
read -r _ noted _ changed _ covered <"$sandbox/kept"
check "the hint's letters were noted ($noted pixels)" [ "${noted:-0}" -gt 0 ]
check "the peg passed under the hint ($changed samples changed)" [ "${changed:-0}" -gt 0 ]
check "and no letter was covered ($covered samples covered one)" [ "${covered:-1}" -eq 0 ]
finish
