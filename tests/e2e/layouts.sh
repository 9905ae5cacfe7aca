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
keys() { "$xpoke" keys "$@"; }
# Keys whose effect is waited for are pressed with keys; press leaves time after them for a
# check that they did nothing.
press() { keys "$@"; sleep 0.3; }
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
    keys 66   # the server switches the group as it takes the key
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
  keys $shift_key $k8
  keys $k4 $kd $kb $kt
  keys 9                                        # Esc, taken after the keys before it
  check "$layout: Esc ends the program" wait_for 30 ended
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
  check "$layout: Enter shows the board" to_board keys 36   # "Weiter"
  if [ "$letters" = yes ]; then
    check "$layout: S starts a game" to_game keys $ks
    cp "$sandbox/palette.png" "$sandbox/empty-palette.png"
    [ "$akey" = "$ka" ] || { press $ka; check "$layout: the key in the place of A asks nothing" no_question; }
    keys "$akey"
    check "$layout: A asks" wait_for 20 has_question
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
    keys $kj
    check "$layout: J answers yes" wait_for 20 no_question
    check "$layout: and gives up the game" wait_for 20 shows "$sandbox/empty-palette.png" $palette_area
    check "$layout: N starts anew" to_game keys $kn
    keys 9
    check "$layout: Esc asks" wait_for 20 has_question
    keys $kn
    check "$layout: N in the question answers no" wait_for 20 no_question
    # (A window that minimises takes a while: more time for the key that must not.)
    [ "$mkey" = "$km" ] || { press $km; sleep 0.5; check "$layout: the key in the place of M leaves the window" is_normal "$win"; }
    keys "$mkey"
    check "$layout: M minimises" wait_for 20 is_iconic "$win"
  else
    keys $ks
    sleep 1.5   # had S started a game, its lid would be down by now and Enter would be "Abbruch"
    check "$layout: Enter starts a game" to_game keys 36   # "Start"
    check "$layout: S started nothing" no_question
    press $ka $km; sleep 0.5   # more time for M, should it minimise
    check "$layout: A asks nothing" no_question
    check "$layout: M leaves the window" is_normal "$win"
    keys 9
    check "$layout: Esc asks" wait_for 20 has_question
    press $kj $kn
    check "$layout: J and N answer nothing" has_question
    keys 36
    check "$layout: Enter answers yes and the program ends" wait_for 30 ended
  fi
  stop_program
done <<<"$table"
finish
