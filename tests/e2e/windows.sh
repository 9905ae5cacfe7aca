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

xdotool key Return; sleep 0.3   # "Weiter"
xdotool key Return; sleep 0.8   # "Start"; the lid drops
# One question answered "Ja" gives up that game.
xdotool key a
check "A asks the abort question" wait_for 5 has_question
xdotool key j
wait_for 5 no_question
xdotool key n; sleep 1.0        # a new game

xdotool key a
check "A asks again in the new game" wait_for 5 has_question
q=$(question)
check "the question carries the program icon" has_program_icon "$q"
check "the question is transient for the main window" \
  sh -c "xprop -id $q WM_TRANSIENT_FOR | grep -qi 'window id # $(printf 0x%x "$win")\$'"
check "the question has no taskbar entry" sh -c "xprop -id $q _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR"

# Hints of the main window show while the question is the active window.
is_active "$q" || fail "the question is active"
tip() { [ -n "$(windows_sized_not 565x900 214x141)" ]; }
windows_sized_not() {
  local w g
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    g=$(xdotool getwindowgeometry "$w" | sed -n 's/^ *Geometry: //p')
    [ "$g" != "$1" ] && [ "$g" != "$2" ] && echo "$w"
  done
}
point 535 14; sleep 0.1; point 538 16
check "the close image shows its hint while the question is open" wait_for 3 tip

# A click on the title strip brings the main window forward, the question stays above it.
point 200 20; xdotool click 1; sleep 0.3
above() { xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk -v m="$(printf 0x%x "$win")" -v q="$(printf 0x%x "$q")" '
  { for (i = 1; i <= NF; i++) { if ($i == m) mi = i; if ($i == q) qi = i } } END { exit !(qi > mi && mi > 0) }'; }
check "after a click on the title strip the question is still above the main window" above

# M in the question minimises the whole program; a second start brings both back.
xdotool windowactivate --sync "$q" 2>/dev/null
xdotool key m
check "M in the question minimises the main window" wait_for 5 is_iconic "$win"
check "and the question with it" wait_for 5 is_iconic "$q"
"$prog"
check "a second start restores the main window" wait_for 5 is_normal "$win"
check "and the question" wait_for 5 is_normal "$q"
check "the question is above the main window" wait_for 2 above

# Closed through the window manager (Alt+F4), the question answers "Nein": the game goes on.
xdotool windowactivate --sync "$q" 2>/dev/null
xdotool key alt+F4
check "Alt+F4 closes the question" wait_for 5 no_question
xdotool windowactivate --sync "$win" 2>/dev/null
point 450 700
xdotool key a
check "the game still runs: A asks again" wait_for 5 has_question
finish
