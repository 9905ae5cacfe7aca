#!/usr/bin/env bash
# A change of the display settings: the main window goes, the notice shows centred on the
# new screen, a window of the main window's with the program icon, until it is clicked;
# then the program ends and saves its settings.
# Usage: display_change.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

"$prog" & app=$!; pids+=("$app")
check "the main window appears" wait_for 30 one_main_window
win=$(main_windows)
wait_for 30 settled "$win"

change_display

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
notice() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Quorvex$' 2>/dev/null); do
    [ "$(xdotool getwindowgeometry "$w" | sed -n 's/^ *Geometry: //p')" = "395x154" ] && echo "$w"
  done
}
has_notice() { [ -n "$(notice)" ]; }
check "the notice shows" wait_for 20 has_notice
note=$(notice | head -n 1)
check "the main window is hidden" sh -c "! xwininfo -id $win 2>/dev/null | grep -q IsViewable"
pos=$(xdotool getwindowgeometry "$note" | sed -n 's/^ *Position: \([-0-9]*,[-0-9]*\).*/\1/p')
check "the notice is centred on the new screen ($pos)" [ "$pos" = "302,273" ]
check "the notice carries the program icon" has_program_icon "$note"
check "the notice belongs to the main window" \
  sh -c "xprop -id $note WM_TRANSIENT_FOR | grep -qi 'window id # $(printf 0x%x "$win")\$'"
check "the notice has no taskbar entry" sh -c "xprop -id $note _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR"

# A start while the notice shows is not lost: it waits for the program to end, then runs.
told_closing() { grep -q 'the first instance is closing' "$sandbox/second.log"; }
QT_LOGGING_RULES=quorvex.instance.info=true "$prog" 2>"$sandbox/second.log" & second=$!
pids+=("$second")
check "a start while the notice shows is told that the program is closing" wait_for 20 told_closing
check "and waits" kill -0 "$second"

xdotool mousemove 340 400 click 1   # on its text, away from the cross
ended() { ! kill -0 "$app" 2>/dev/null; }
check "a click on the notice ends the program" wait_for 30 ended
wait "$app"; rc=$?
check "with exit code 0 (got $rc)" [ "$rc" -eq 0 ]
check "the settings were saved" [ -f "$HOME/Documents/Qvrx_Stg.ini" ]
check "the start that waited shows its main window" wait_for 30 one_main_window
check "and keeps running" kill -0 "$second"
finish
