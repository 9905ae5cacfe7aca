#!/usr/bin/env bash
# The digit keys on the board, typed as a player types them: 1 to the number of colours put
# the palette's colours (in colour order: 1 rot, 2 türkis, 3 blau, 4 gelb, ...) into the next
# hole, as a click on the peg does; a digit above the colour count, a colour used up in the
# row, a digit before Start and one held with Ctrl or Alt put nothing there. A key counts by
# the character it types: on AZERTY the unshifted digit key types "&" and places nothing,
# with Shift it types the digit.
# Each case judges the hole as the player sees it: its middle shows the middle of the peg's
# palette picture. Keys go in one after another, each once the peg before has arrived, so a
# key that wrongly placed a peg shows in the hole where the next one should be.
# Usage: digit_keys.sh PROGRAM XPOKE
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
xpoke=$2

# The middle (8 x 8) of a 22 x 22 peg whose top-left corner is at window point (x, y).
middle() { shot "$1" $(($2 + 7)) $(($3 + 7)) 8 8; }
# Six colours: the palette's pegs (rot, türkis, blau on the upper line, gelb below) and
# where a peg comes to rest in column $1 of row $2.
declare -A peg=([rot]="400 309" [tuerkis]="433 309" [blau]="466 309" [gelb]="400 342")
hole() { echo $((93 + 42 * $1)) $((194 + 55 * ($2 - 1))); }
hole_shows() { # hole_shows COLUMN ROW COLOUR
  middle "$sandbox/hole.png" $(hole "$1" "$2")
  same_pixels "$sandbox/hole.png" "$sandbox/$3.png"
}
palette_shown() { middle "$sandbox/now.png" ${peg[rot]}; ! same_pixels "$sandbox/now.png" "$sandbox/ring.png"; }
keys() { xdotool key --delay 30 "$@"; }

start_program
middle "$sandbox/settings.png" ${peg[rot]}     # the settings screen where the palette comes
keys Return                                    # "Weiter"
# The palette's ring before the pegs show, taken once the board has replaced the settings.
board_shown() { middle "$sandbox/ring.png" ${peg[rot]}; ! same_pixels "$sandbox/ring.png" "$sandbox/settings.png"; }
check "Weiter shows the board" wait_for 20 board_shown
middle "$sandbox/empty.png" $(hole 0 1)
keys 1 s                                       # 1 before Start, then Start
# Each peg is taken once the whole palette shows (under load the pegs may show one by one).
palette_taken() {
  local colour
  for colour in "${!peg[@]}"; do
    middle "$sandbox/$colour.png" ${peg[$colour]}
    same_pixels "$sandbox/$colour.png" "$sandbox/ring.png" && return 1
  done
  return 0
}
check "S starts a game: the palette shows" wait_for 10 palette_taken
check "the palette's pegs differ in the middle" \
  sh -c "! cmp -s '$sandbox/rot.png' '$sandbox/blau.png' && ! cmp -s '$sandbox/rot.png' '$sandbox/tuerkis.png'"
check "the first hole is empty: 1 before Start placed nothing" hole_shows 0 1 empty

keys 7 9 0 3
check "7, 9 and 0 place nothing with 6 colours; 3 places blau" wait_for 5 hole_shows 0 1 blau
keys ctrl+1 alt+1 2
check "1 with Ctrl or Alt held places nothing; 2 places türkis" wait_for 5 hole_shows 1 1 tuerkis
keys 3 1
check "3 again (blau used up in the row) places nothing; 1 places rot" wait_for 5 hole_shows 2 1 rot
keys 4
check "4 places gelb (the colour count stays 6)" wait_for 5 hole_shows 3 1 gelb
keys Escape Return                             # the question, answered yes (or, won, no question)
check "the program ends" wait_for 10 ended
stop_program

# AZERTY: the digit row types & é " ' ( - è _ ç à without Shift.
setxkbmap -layout fr
start_program
"$xpoke" keys 36                               # Enter: "Weiter"
"$xpoke" keys 39                               # the S key: Start
check "fr: S starts a game" wait_for 10 palette_shown
"$xpoke" keys 10 +50 11                        # the 1 key ("&"), then Shift with the 2 key
check "fr: the 1 key without Shift places nothing; Shift and the 2 key place türkis" \
  wait_for 5 hole_shows 0 1 tuerkis
stop_program
finish
