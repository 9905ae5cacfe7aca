#!/usr/bin/env bash
# The keyboard commands under other keyboard layouts, pressed as a player presses them: by
# the physical key, the layout deciding what it types. A command follows the character the
# key types, as on the layouts the game was made for: on AZERTY the digits need Shift and the
# letters are where their labels are; on a Cyrillic layout (alone, or as the active second
# group beside a Latin one) the letter keys command nothing, while the digits still do. A key
# pressed with the logo key, Ctrl or Alt held commands nothing in the abort question, Esc
# included, as in the main window.
# Usage: layouts.sh PROGRAM XPOKE
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
xpoke=$2
ini="$HOME/Documents/Qvrx_Stg.ini"
press() { "$xpoke" keys "$@"; sleep 0.3; }
# The key of code $1 pressed, the abort question is open.
asks_after() { press "$1"; has_question; }
shift_key=+50

# X key codes of the physical keys, by where they stand on a US keyboard.
k4=13 k8=17 kq=24 kt=28 kd=40 ka=38 ks=39 kj=44 kb=56 kn=57 km=58 ksemicolon=47

# use LAYOUT GROUP: the layout set with a key to switch groups, and GROUP made the active one
# by that key.
use() {
  setxkbmap -layout "$1" -option "" -option grp:caps_toggle
  local _
  for _ in 1 2; do
    [ "$("$xpoke" group)" = "$2" ] && break
    press 66
  done
  check "$1: group $2 is active" [ "$("$xpoke" group)" = "$2" ]
}

# layout  group  colours after Shift+8 key, 4 key  A key  M key  letters command
table="
de     0  4  $ka  $km          yes
fr     0  8  $kq  $ksemicolon  yes
ru     0  4  $ka  $km          no
us,ru  1  4  $ka  $km          no
"

while read -r layout group digit akey mkey letters; do
  [ -n "$layout" ] || continue
  # The settings screen: the 8 key with Shift, the 4 key, D, B and T.
  rm -f "$ini"
  use "$layout" "$group"
  start_program
  press $shift_key $k8
  press $k4 $kd $kb $kt
  press 9                                       # Esc
  check "$layout: Esc ends the program" wait_for 5 ended
  stop_program
  check "$layout: the digit keys give $digit colours" saved "acht=$digit"
  if [ "$letters" = yes ]; then
    check "$layout: D, B and T switch duplicates, rows and sound" \
      sh -c "grep -q '^dopp=1' '$ini' && grep -q '^zln=11' '$ini' && grep -q '^ton=0' '$ini'"
  else
    check "$layout: D, B and T change nothing" \
      sh -c "grep -q '^dopp=0' '$ini' && grep -q '^zln=12' '$ini' && grep -q '^ton=1' '$ini'"
  fi

  # The board: S starts, A asks, J answers yes, N starts anew, N in the question answers no,
  # M minimises; or, where the letters command nothing, none of them acts.
  start_program
  press 36; sleep 0.3                           # Enter: "Weiter"
  press $ks; sleep 1.5
  if [ "$letters" = yes ]; then
    [ "$akey" = "$ka" ] || { press $ka; check "$layout: the key in the place of A asks nothing" no_question; }
    # A asks once the lid has landed; on a slow machine that may take a while.
    check "$layout: S starts and A asks" wait_for 5 asks_after "$akey"
    if [ "$layout" = de ]; then
      # T held with the logo key, Ctrl or Alt types no command in the question either.
      shot "$sandbox/sound-before.png" 470 2 35 35
      press +133 $kt; press +37 $kt; press +64 $kt
      shot "$sandbox/sound-after.png" 470 2 35 35
      check "$layout: T with the logo key, Ctrl or Alt held leaves the sound in the question" \
        same_pixels "$sandbox/sound-before.png" "$sandbox/sound-after.png"
      check "$layout: and leaves the question open" has_question
      press +37 9; press +64 9
      check "$layout: Esc with Ctrl or Alt held leaves the question open" has_question
    fi
    press $kj
    check "$layout: J answers yes" wait_for 3 no_question
    press $kn; sleep 1.5
    press 9
    check "$layout: N started anew (Esc asks)" wait_for 3 has_question
    press $kn
    check "$layout: N in the question answers no" wait_for 3 no_question
    [ "$mkey" = "$km" ] || { press $km; sleep 0.5; check "$layout: the key in the place of M leaves the window" is_normal "$win"; }
    press "$mkey"
    check "$layout: M minimises" wait_for 3 is_iconic "$win"
  else
    press 36; sleep 1.5                         # Enter: "Start" (had S started, "Abbruch")
    check "$layout: S started nothing" no_question
    press $ka $km; sleep 0.5
    check "$layout: A asks nothing" no_question
    check "$layout: M leaves the window" is_normal "$win"
    press 9
    check "$layout: Esc asks" wait_for 3 has_question
    press $kj $kn
    check "$layout: J and N answer nothing" has_question
    press 36
    check "$layout: Enter answers yes and the program ends" wait_for 5 ended
  fi
  stop_program
done <<<"$table"
finish
