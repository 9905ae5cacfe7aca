#!/usr/bin/env bash
# Close requests and the abort question: a second request while the question waits ends
# the program; a lid that lands under an open question leaves the game buttons off, and the
# answer carries out exactly the request asked; the sound switch works during the farewell.
# Usage: close_requests.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

close_image() { point 537 17; xdotool click 1; }
lid_area="80 40 180 136"   # the lid, from its place above the board down to where it lands (left of "?")

# A second click on the close image while its question is open closes the program.
start_program
check "Enter shows the board" to_board xdotool key Return        # "Weiter"
check "Enter starts a game" to_game xdotool key Return            # "Start"; the lid drops
shot "$sandbox/lid-down.png" $lid_area
close_image
check "the close image asks during a game" wait_for 20 has_question
close_image
check "a second click on the close image ends the program" wait_for 30 ended
stop_program

# Esc while the lid drops after "Start": the lid comes down under the question. The program
# runs in short spans, held (SIGSTOP) in between, until the lid is seen on its way; Esc then
# waits for it. Should the lid be down by then, the try proves nothing and the program starts
# anew.
seen_dropping() { # true with the program held once the lid has left its place above the board
  kill -STOP "$app"
  changed "$sandbox/lid-up.png" $lid_area && return 0
  kill -CONT "$app"; sleep 0.02; return 1
}
dropping=0
for try in 1 2 3; do
  start_program
  check "Enter shows the board" to_board xdotool key Return
  point 450 700
  shot "$sandbox/lid-up.png" $lid_area
  xdotool key Return
  wait_for 20 seen_dropping || fail "the lid drops"
  shows "$sandbox/lid-down.png" $lid_area || dropping=1
  shot "$sandbox/dropping.png" 390 147 113 29   # "Einstellungen" while the lid drops
  xdotool key Escape
  kill -CONT "$app"
  [ "$dropping" -eq 1 ] && break
  echo "try $try: the lid was down before Esc; a new start"
  stop_program
done
check "Esc came while the lid dropped" [ "$dropping" -eq 1 ]
check "Esc during the lid drop asks" wait_for 20 has_question
check "the lid lands under the question" wait_for 20 shows "$sandbox/lid-down.png" $lid_area
shot "$sandbox/landed.png" 390 147 113 29
check "the game buttons stay off after the lid has landed under the question" \
  same_pixels "$sandbox/dropping.png" "$sandbox/landed.png"
point 446 161; xdotool click 1                  # on "Einstellungen"
sleep 0.5                                       # time for the click to act, were the button on
check "the question is still open" has_question
activate "$(question)"
xdotool key j
check "Ja ends the program" wait_for 30 ended
stop_program

# During the farewell and the slide-out the sound switch still switches. The click follows Esc
# at once, while the window still stands in its place: it is taken once the closing runs.
start_program
point 487 19
xdotool key Escape click 1
check "the program ends" wait_for 30 ended
stop_program
check "the sound was switched off on the way out (ton=0 saved)" saved ton=0
finish
