#!/usr/bin/env bash
# Close requests and the abort question: a second request while the question waits ends
# the program; a lid that lands under an open question leaves the game buttons off, and the
# answer carries out exactly the request asked; the sound switch works during the farewell.
# Usage: close_requests.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

to_board() { xdotool key Return; sleep 0.3; }   # "Weiter"
close_image() { point 537 17; xdotool click 1; }

# A second click on the close image while its question is open closes the program.
start_program
to_board
xdotool key Return; sleep 0.8                   # "Start"; the lid drops
close_image
check "the close image asks during a game" wait_for 5 has_question
sleep 0.2
close_image
check "a second click on the close image ends the program" wait_for 5 ended
stop_program

# Esc right after "Start": the lid comes down under the question.
start_program
to_board
point 450 700
xdotool key Return; sleep 0.1; xdotool key Escape
check "Esc during the lid drop asks" wait_for 5 has_question
shot "$sandbox/dropping.png" 390 147 113 29      # "Einstellungen" while the lid drops
sleep 1.0
shot "$sandbox/landed.png" 390 147 113 29
check "the game buttons stay off after the lid has landed under the question" \
  same_pixels "$sandbox/dropping.png" "$sandbox/landed.png"
point 446 161; xdotool click 1; sleep 0.3       # on "Einstellungen"
check "the question is still open" has_question
xdotool windowactivate --sync "$(question)" 2>/dev/null
xdotool key j
check "Ja ends the program" wait_for 5 ended
stop_program

# During the farewell and the slide-out the sound switch still switches.
start_program
xdotool key Escape; sleep 0.05
point 487 19; xdotool click 1
check "the program ends" wait_for 5 ended
stop_program
check "the sound was switched off on the way out (ton=0 saved)" saved ton=0
finish
