#!/usr/bin/env bash
# What a screen reader learns through AT-SPI: names, roles and states of the controls on
# both screens, a completed row's text and the result; and a whole game won through AT-SPI
# alone, the program closed through it at the end. Runs inside tests/tools/with-x.sh and
# dbus-run-session, so the program and the reader share a private session bus.
# Usage: accessibility.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
prog=$1

# Qt's bridge starts without asking the desktop whether a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$prog" & game=$!; pids+=("$game")
check "the main window shows" wait_for 10 one_main_window
win=$(main_windows)
wait_for 10 settled "$win"
xdotool windowactivate --sync "$win" 2>/dev/null

# Debian's own Python, which has pyatspi.
check "the tree reads as a screen reader needs it" /usr/bin/python3 "$here/accessibility.py" "$win"

ended() { ! kill -0 "$game" 2>/dev/null; }
check "the program has ended" wait_for 10 ended
finish
