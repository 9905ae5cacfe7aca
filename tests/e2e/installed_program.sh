#!/usr/bin/env bash
# The installed program starts from its installed path, shows its main window with the
# program's icon and the menu entry's window class, and goes with Esc. Runs inside
# tests/tools/with-x.sh.
# Usage: installed_program.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

"$prog" & game=$!; pids+=("$game")
check "the installed program shows its main window" wait_for 30 one_main_window
win=$(main_windows)
check "the main window is mapped" wait_for 20 sh -c "xdotool search --onlyvisible --name '^Quorvex' | grep -qx '$win'"
wait_for 30 settled "$win"
check "the main window is 565 x 900" sh -c "xdotool getwindowgeometry '$win' | grep -q 'Geometry: 565x900'"
wm_class=$(grep '^StartupWMClass=' /usr/share/applications/de.nuv.Quorvex.desktop | cut -d= -f2)
check "the window's class is the menu entry's StartupWMClass ($wm_class)" \
  sh -c "xprop -id '$win' WM_CLASS | grep -q ', \"$wm_class\"\$'"
check "the window carries the program's icon" has_program_icon "$win"

activate "$win"
xdotool key --window "$win" Escape
ended() { ! kill -0 "$game" 2>/dev/null; }
check "Esc ends the program" wait_for 30 ended
wait "$game"; rc=$?
check "it exits with 0 (got $rc)" [ "$rc" -eq 0 ]
check "its settings file was written" [ -f "$HOME/Documents/Qvrx_Stg.ini" ]

finish
