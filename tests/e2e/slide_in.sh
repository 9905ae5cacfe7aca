#!/usr/bin/env bash
# The window starts wholly left of the screen and slides in by 40 pixels a tick until its
# left edge is exactly at the centred place; given the place's top too, it keeps that top all the
# way, also where the window manager puts a window it takes over at a top of its own.
# Usage: slide_in.sh PROGRAM XWATCH EXPECTED_LEFT [EXPECTED_TOP]
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
xwatch=$2
fpo=$3
top=${4:-}

"$xwatch" "$caption" 60000 >"$sandbox/positions" &
watcher=$!
wait_for 20 connected "$watcher"
sleep 0.1   # it watches the screen once connected
"$prog" & app=$!; pids+=("$app")
wait_for 30 one_main_window && wait_for 30 settled "$(main_windows)"
sleep 0.3   # a step beyond the rest place would come within a tick
kill -TERM "$watcher"; wait "$watcher"
# While the window manager puts the window into its frame, it is seen at 0,0 of the frame.
xs=($(awk '!($1 == 0 && $2 == 0) && $1 != last {print $1; last = $1}' "$sandbox/positions"))
echo "seen: ${xs[*]}"

check "the main window was seen" [ ${#xs[@]} -gt 2 ]
check "it is created wholly left of the screen, at -565 (${xs[0]})" [ "${xs[0]}" = "-565" ]
steps_ok=1
for ((i = 1; i < ${#xs[@]}; i++)); do
  x=${xs[i]}; prev=${xs[i-1]}
  [ "$x" -le "$prev" ] && steps_ok=0
  [ "$x" = "$fpo" ] && continue
  # The window manager may clamp the first placement to a few visible pixels.
  if [ "$i" -eq 1 ] && [ $(( (x + 565) % 40 )) -ne 0 ]; then
    [ $(( x + 565 )) -le 57 ] || steps_ok=0
    continue
  fi
  # From there the program's own steps: the 40-pixel grid from -565, 40 pixels a tick.
  [ $(( (x + 565) % 40 )) -ne 0 ] && steps_ok=0
  [ "$i" -gt 1 ] && [ $(( x - prev )) -gt 40 ] && [ $(( (prev + 565) % 40 )) -eq 0 ] && steps_ok=0
done
check "it moves right in steps of 40 pixels" [ "$steps_ok" -eq 1 ]
expected_steps=$(( (fpo + 565 + 39) / 40 ))
check "it passes nearly every one of the $expected_steps places (${#xs[@]} seen)" [ ${#xs[@]} -ge $(( expected_steps - 1 )) ]
check "it comes to rest exactly at $fpo (last seen ${xs[-1]:-none})" [ "${xs[-1]:-none}" = "$fpo" ]
if [ -n "$top" ]; then
  tops=$(awk '!($1 == 0 && $2 == 0) { print $2 }' "$sandbox/positions" | sort -u | xargs)
  check "it keeps its top at $top all the way (tops seen: $tops)" [ "$tops" = "$top" ]
fi
win=$(main_windows | head -n 1)
geom=$(xdotool getwindowgeometry "$win" | sed -n 's/^ *Geometry: //p')
check "the window is 565x900 ($geom)" [ "$geom" = "565x900" ]
# The settings screen's large picture, read while the window was being mapped, is on screen
# as it is stored (where the window stands wholly on the screen).
if [ "$fpo" -ge 0 ]; then
  window_at "$win"
  convert "$here/../../resources/data/pictures/form1/image1.bmp" "$sandbox/image1.png"
  shot "$sandbox/shown.png" 68 159 428 275
  check "the settings screen's picture is shown as stored" same_pixels "$sandbox/shown.png" "$sandbox/image1.png"
fi
# The program goes before the window manager is stopped: fluxbox, stopped while it still takes
# down the window of a program just killed, hangs instead of ending.
stop_program
wait_for 5 sh -c '[ -z "$(xdotool search --name "^Quorvex" 2>/dev/null)" ]'
finish
