#!/usr/bin/env bash
# The scale factor on screens of every size: on small screens the window shrinks until it
# fits and a game of 12 rows is played to its end by clicks; on dense screens it grows with
# the desktop's scale, lowered where it would not fit; the user's factor wins; a new scale of
# the desktop while the program runs ends it after the notice.
# Usage: scale.sh PROGRAM SCREEN XCURSOR XWATCH, inside with-x.sh with a screen of SCREEN's
# size; SCREEN is WxH, WxH@DPI (the desktop's Xft.dpi) or WxH-panel, -factor-1 or -switch-1.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
prog=$1 name=$2 xcursor=$3 xwatch=$4
size=${name%%[@-]*}
sw=${size%x*} sh=${size#*x}
case "$name" in *@*) echo "Xft.dpi: ${name#*@}" | xrdb -merge ;; esac
args=()
case "$name" in
  # A panel of 150 rows at the bottom: the work area the window manager announces. Set once
  # the window manager has announced its own, which would otherwise overwrite it.
  *-panel)
    panel_area="0, 0, $sw, $(( sh - 150 ))"
    announced() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '; }
    wait_for 20 announced
    sleep 0.3   # openbox may announce it once more as it starts
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$panel_area"
    ;;
  *-factor-1) export QT_SCALE_FACTOR=1 ;;
  *-switch-1) args=(--scale 1) ;;
esac

# Where the window stands while it slides in, seen from outside.
"$xwatch" "$caption" 60000 >"$sandbox/positions" & watcher=$!; pids+=("$watcher")
wait_for 20 connected "$watcher"
sleep 0.1   # it watches the screen once connected
"$prog" "${args[@]}" & app=$!; pids+=("$app")
check "the main window appears" wait_for 30 one_main_window
win=$(main_windows)
wait_for 30 settled "$win"
sleep 0.3   # a step beyond the rest place would come within a tick
kill -TERM "$watcher"
read -r wx wy < <(xdotool getwindowgeometry "$win" | sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')
read -r ww wh < <(xdotool getwindowgeometry "$win" | sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
echo "window at $wx,$wy, $ww x $wh on $sw x $sh"
inside() { [ "$wx" -ge 0 ] && [ "$wy" -ge 0 ] && [ $((wx + ww)) -le "$sw" ] && [ $((wy + wh)) -le "$sh" ]; }
near() { [ $(( $1 - $2 )) -le 1 ] && [ $(( $2 - $1 )) -le 1 ]; }  # within a pixel
centred() { near "$wx" $(( (sw - ww) / 2 )) && near "$wy" $(( (sh - wh) / 2 )); }
sized() { [ "$ww" = "$1" ] && [ "$wh" = "$2" ]; }

# Points and rectangles of the window given in its own pixels (565 x 900), on the screen.
sx() { echo $(( ($1 * ww + 282) / 565 )); }
sy() { echo $(( ($1 * wh + 450) / 900 )); }
point() { xdotool mousemove $(( wx + $(sx "$1") )) $(( wy + $(sy "$2") )); }
shot() { import -window root -crop "$(sx "$4")x$(sy "$5")+$(( wx + $(sx "$2") ))+$(( wy + $(sy "$3") ))" +repage "$1"; }
click_at() { point "$1" "$2"; xdotool click 1; }

# The window as the screen shows it, and its shape: the title strip meets the board surface
# without a line of anything else between them, the corners are cut round, and at a factor
# above 1 the round corner steps by single device pixels, not by blocks of them. (Where the
# window stands partly off the screen there is nothing to see of it.)
if inside; then
  import -window root "$sandbox/screen.png"
  convert "$sandbox/screen.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$sandbox/window.png"
  strip=$(( (39 * ww + 282) / 565 ))  # the strip's lower edge in device pixels
  margin=$(( (18 * ww + 564) / 565 ))
  colours=$(convert "$sandbox/window.png" -crop "$(( ww - 2 * margin ))x6+${margin}+$(( strip - 3 ))" \
    +repage -format %c histogram:info:)
  no_seam() { ! grep -qE '\((0,0,0|187,103,11)\)' <<<"$colours"; }
  check "no seam between the title strip and the board surface" no_seam
  first_inside() { # the first column of each corner row that the window covers
    convert "$sandbox/window.png" -crop "${margin}x${margin}+0+0" +repage txt:- |
      awk -F'[,: ]+' 'NR > 1 && $0 !~ /#000000/ { if (!($2 in f)) f[$2] = $1 }
                      END { for (y = 0; y < '"$margin"'; y++) print (y in f) ? f[y] : -1 }'
  }
  mapfile -t edge < <(first_inside)
  round_corner() { [ "${edge[0]}" -gt 2 ] && [ "${edge[$((margin - 1))]}" -eq 0 ]; }
  check "the corner is cut round (row 0 from ${edge[0]}, row $((margin - 1)) from ${edge[$((margin - 1))]})" round_corner
  fine_steps() {
    local y
    for ((y = 0; y + 1 < margin; y += 2)); do [ "${edge[y]}" != "${edge[y + 1]}" ] && return 0; done
    return 1
  }
  if [ "$ww" -ge 1130 ]; then check "the corner steps by single device pixels" fine_steps; fi
fi

# The pointers: above factor 1 drawn from the 2x cursors at the window's density, their
# hotspots (12, 1) and (5, 1) scaled with them; at or below 1 the 32 x 32 cursors.
# The pointer at a point of the window shows cursor $3 (what it shows is in $seen).
cursor_is() { seen=$("$xcursor"); [ "$seen" = "$1" ]; }
if inside; then
  if [ "$ww" -gt 565 ]; then
    size=$(( (64 * ww + 565) / 1130 ))  # 32 x 32 at the factor, rounded
    scaled() { echo $(( ($1 * 2 * ww + 565) / 1130 )); }
    hand="${size}x${size} $(scaled 12),$(scaled 1)" arrow="${size}x${size} $(scaled 5),$(scaled 1)"
  else
    hand="32x32 12,1" arrow="32x32 5,1"
  fi
  point 163 552   # over an option mark
  wait_for 20 cursor_is "$hand"
  check "the hand over what can be clicked: $hand ($seen)" [ "$seen" = "$hand" ]
  point 30 300    # over the surface
  wait_for 20 cursor_is "$arrow"
  check "the arrow elsewhere: $arrow ($seen)" [ "$seen" = "$arrow" ]
fi

case "$name" in
  *-panel)
    panel() { xprop -root _NET_WORKAREA | grep -q "= $panel_area\$"; }
    check "the work area is still the one above the panel" panel
    check "900 rows do not fit the 874 above the panel: the factor is lowered to 0.95, 537x855 ($ww x $wh)" \
      sized 537 855
    ;;
  *-factor-1|*-switch-1)
    check "the user's factor 1 gives the window in screen pixels: 565x900 ($ww x $wh)" sized 565 900
    ;;
  3840x2160@192)
    check "at the desktop's 200 % the window is 1130x1800 ($ww x $wh)" sized 1130 1800
    check "and centred ($wx,$wy)" centred
    # The slide-in goes 40 of the window's pixels a tick, 80 screen pixels here, from wholly
    # left of the screen to the centre.
    wait "$watcher"
    xs=($(awk '!($1 == 0 && $2 == 0) && $1 != last {print $1; last = $1}' "$sandbox/positions"))
    echo "slide-in seen at: ${xs[*]}"
    steps_ok=1
    for ((i = 1; i + 1 < ${#xs[@]}; i++)); do
      # The window manager may clamp the first placement to a tenth of the window visible.
      [ "$i" -eq 1 ] && [ $(( xs[i] + 1130 )) -le $(( (ww + 5) / 10 )) ] && continue
      [ $(( (xs[i] + 1130) % 80 )) -eq 0 ] || steps_ok=0
    done
    check "it starts at -1130 and steps by 80 to $wx (${#xs[@]} places)" \
      sh -c "[ '${xs[0]}' = -1130 ] && [ '${xs[-1]}' = '$wx' ] && [ $steps_ok = 1 ] && [ ${#xs[@]} -ge 25 ]"
    # A drag by the title strip moves the window by exactly the pointer's movement.
    # (The press takes the pointer's place when the program handles it: let it come first.)
    xdotool mousemove $(( wx + 400 )) $(( wy + 40 )) mousedown 1
    wait_for 20 quiet "$app"
    for step in 1 2 3 4 5; do xdotool mousemove_relative -- -60 20; sleep 0.05; done   # the player's drag
    xdotool mouseup 1
    wait_for 20 quiet "$app"
    read -r dx dy < <(xdotool getwindowgeometry "$win" | sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')
    check "a drag by the strip moves it by the pointer's -300,100 ($((dx - wx)),$((dy - wy)))" \
      [ "$((dx - wx)),$((dy - wy))" = "-300,100" ]
    wx=$dx wy=$dy
    # During a game Esc asks, over the middle of the window.
    check "a click on Weiter shows the board" to_board click_at 282 827
    check "a click on Start starts a game" to_game click_at 446 112
    xdotool key Escape
    question() { windows_sized 428x282; }
    has_question() { [ -n "$(question)" ]; }
    check "Esc during a game asks" wait_for 20 has_question
    if has_question; then
      read -r qx qy < <(xdotool getwindowgeometry "$(question | head -n 1)" | sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')
      check "the question stands over the middle of the window ($((qx - wx)),$((qy - wy)))" \
        sh -c "[ $(( qx - wx - 351 )) -ge -1 ] && [ $(( qx - wx - 351 )) -le 1 ] && [ $(( qy - wy - 759 )) -ge -1 ] && [ $(( qy - wy - 759 )) -le 1 ]"
      xdotool key Escape
      check "Esc in the question closes it" wait_for 20 no_question
    fi
    # A peg takes a click over its whole square: a click on its top-left screen pixel, left
    # out as key colour, sends the red peg into its hole, and it leaves the palette.
    pixel() {
      import -window root "$sandbox/now.png"
      convert "$sandbox/now.png" -crop "1x1+$(( wx + $1 * 2 ))+$(( wy + $2 * 2 ))" txt:- |
        sed -n 's/.*\(#[0-9A-F]\{6\}\).*/\1/p'
    }
    before=$(pixel 411 320)
    xdotool mousemove $(( wx + 800 )) $(( wy + 618 )) click 1
    left_palette() { after=$(pixel 411 320); [ "$after" != "$before" ]; }
    wait_for 20 left_palette
    check "a click on the red peg's corner takes it from the palette ($before, then $after)" \
      [ "$before" != "$after" ]
    ;;
  1920x1200@120)
    check "at 125 % the window is 706x1125 ($ww x $wh)" sized 706 1125
    check "and centred ($wx,$wy)" centred
    # A new scale of the desktop is a change of the display settings.
    echo "Xft.dpi: 144" | xrdb -merge
    notice() { windows_sized 494x193; }
    has_notice() { [ -n "$(notice)" ]; }
    check "a new desktop scale brings the notice" wait_for 20 has_notice
    note_at() { xdotool getwindowgeometry "$(notice | head -n 1)" | sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p'; }
    notice_centred() { read -r nx ny < <(note_at); near "$nx" $(( (sw - 494) / 2 )) && near "$ny" $(( (sh - 193) / 2 )); }
    has_notice && check "the notice is centred on the screen ($(note_at))" notice_centred
    if has_notice; then
      xdotool mousemove --window "$(notice | head -n 1)" 150 110 click 1
      check "a click on it ends the program" wait_for 30 ended
    fi
    ;;
  1920x1080@120)
    check "125 % does not fit 1080 rows: the factor is lowered to 1.2, 678x1080 ($ww x $wh)" \
      sized 678 1080
    check "the whole window is on the screen" inside
    ;;
  *)
    check "the whole window, title strip included, is on the screen after the slide-in" inside
    check "it is centred ($wx,$wy)" centred
    # A game of 12 rows by clicks: Weiter, Start, then the same four pegs in every row.
    check "a click on Weiter shows the board" to_board click_at 282 827
    check "a click on Start starts a game" to_game click_at 446 112
    # A row that happens to be the code ends the game early: the pegs then stay in the palette.
    for row in $(seq 12); do
      column=0
      for peg in "411 320" "444 320" "477 320" "411 353"; do
        place $peg "$row" $column || break 2
        column=$((column + 1))
      done
    done
    echo "rows played: $row"
    # With the game over, Esc closes at once; during a game it would ask first.
    xdotool key Escape
    check "the game was played to its end: Esc closes without a question" wait_for 30 ended
    ;;
esac
kill "$app" 2>/dev/null
finish
