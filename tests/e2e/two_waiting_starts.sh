#!/usr/bin/env bash
# Two starts while the program is on its way out (the notice of a display change shows):
# both wait. The one that takes the lock when the program has ended runs; the other, held
# meanwhile as one that came late to the freed lock, then finds that one running, brings its
# window forward and ends at once, instead of waiting out its time without a window.
# Usage: two_waiting_starts.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

start_program
change_display
has_notice() { [ -n "$(windows_sized 395x154)" ]; }
check "the notice shows" wait_for 20 has_notice

# A start says in its log when it was answered that the program is closing.
told_closing() { grep -q 'the first instance is closing' "$1"; }
taker_log=$sandbox/taker.log held_log=$sandbox/held.log
QT_LOGGING_RULES=quorvex.instance.info=true "$prog" 2>"$taker_log" & taker=$!; pids+=("$taker")
check "a start while the notice shows is told that the program is closing" \
  wait_for 10 told_closing "$taker_log"
QT_LOGGING_RULES=quorvex.instance.info=true "$prog" 2>"$held_log" & held=$!; pids+=("$held")
begun=$(date +%s%N)
check "so is a start after it" wait_for 10 told_closing "$held_log"
kill -STOP "$held"

xdotool mousemove 340 400 click 1   # on the notice's text, away from the cross
check "a click on the notice ends the program" wait_for 30 ended
pid_of() { xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/^_NET_WM_PID(CARDINAL) = //p'; }
taker_window() { one_main_window && [ "$(pid_of "$(main_windows)")" = "$taker" ]; }
check "the first waiting start shows its main window" wait_for 30 taker_window
win=$(main_windows)
wait_for 30 settled "$win"
xdotool windowminimize "$win"
check "its window is minimised" wait_for 20 is_iconic "$win"

# The held start waits ten seconds at most from its beginning.
echo "the held start goes on $(( ($(date +%s%N) - begun) / 1000000 )) ms after it began"
kill -CONT "$held"
brought_forward "$held" "$(date +%s%N)" "$win" "$taker"
kill -9 "$taker"; wait "$taker" 2>/dev/null
finish
