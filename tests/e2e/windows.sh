#!/usr/bin/env bash
# The abort question belongs to the main window: it carries the program icon, stays above
# the main window when that comes to the front, has no taskbar entry, minimises and comes
# back with it; the main window's hints show while the question is active; a question
# closed through the window manager means "Nein".
# Usage: windows.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

start_program
check "the main window carries the program icon" has_program_icon "$win"

check "Enter shows the board" to_board xdotool key Return   # "Weiter"
check "Enter starts a game" to_game xdotool key Return       # "Start"; the lid drops
empty_palette=$sandbox/empty-palette.png
cp "$sandbox/palette.png" "$empty_palette"
# One question answered "Ja" gives up that game.
xdotool key a
check "A asks the abort question" wait_for 20 has_question
xdotool key j
check "J closes the question" wait_for 20 no_question
check "and gives up the game: the palette is empty" wait_for 20 shows "$empty_palette" $palette_area
check "N starts a new game" to_game xdotool key n

xdotool key a
check "A asks again in the new game" wait_for 20 has_question
q=$(question)
check "the question carries the program icon" has_program_icon "$q"
check "the question is transient for the main window" \
  sh -c "xprop -id $q WM_TRANSIENT_FOR | grep -qi 'window id # $(printf 0x%x "$win")\$'"
check "the question has no taskbar entry" sh -c "xprop -id $q _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR"

# Hints of the main window show while the question is the active window.
check "the question is active" wait_for 20 is_active "$q"
tip() { [ -n "$(windows_sized_not 565x900 214x141)" ]; }
windows_sized_not() {
  local w g
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    g=$(xdotool getwindowgeometry "$w" | sed -n 's/^ *Geometry: //p')
    [ "$g" != "$1" ] && [ "$g" != "$2" ] && echo "$w"
  done
}
point 535 14; sleep 0.1; point 538 16   # the pointer comes to rest on the close image
check "the close image shows its hint while the question is open" wait_for 20 tip

# A click on the title strip brings the main window forward, the question stays above it.
point 200 20; xdotool click 1
check "a click on the title strip makes the main window active" wait_for 20 is_active "$win"
sleep 0.3   # time for a restacking that would follow
above() { xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk -v m="$(printf 0x%x "$win")" -v q="$(printf 0x%x "$q")" '
  { for (i = 1; i <= NF; i++) { if ($i == m) mi = i; if ($i == q) qi = i } } END { exit !(qi > mi && mi > 0) }'; }
check "after a click on the title strip the question is still above the main window" above

# M in the question minimises the whole program; a second start brings both back.
activate "$q"
xdotool key m
check "M in the question minimises the main window" wait_for 20 is_iconic "$win"
check "and the question with it" wait_for 20 is_iconic "$q"
"$prog"
check "a second start restores the main window" wait_for 20 is_normal "$win"
check "and the question" wait_for 20 is_normal "$q"
check "the question is above the main window" wait_for 20 above

# Closed through the window manager (Alt+F4), the question answers "Nein": the game goes on.
activate "$q"
xdotool key alt+F4
check "Alt+F4 closes the question" wait_for 20 no_question
activate "$win"
point 450 700
xdotool key a
check "the game still runs: A asks again" wait_for 20 has_question
finish
