#!/usr/bin/env bash
# The scale factor on screens of every size: on small screens the window shrinks until it
# fits and a game of 12 rows is played to its end by clicks; on dense screens it grows with
# the desktop's scale, lowered where it would not fit; the user's factor wins; a new scale of
# the desktop while the program runs ends it after the notice.
# Usage: scale.sh WITH_X PROGRAM            (runs every screen, each in its own X server)
#        scale.sh --screen PROGRAM NAME     (one screen, inside with-x.sh)
here=$(cd "$(dirname "$0")" && pwd)
if [ "$1" != "--screen" ]; then
  with_x=$1 prog=$2 rc=0
  for screen in 1366x768 1280x720 1024x600 3840x2160@192 1920x1200@120 1920x1080@120 \
                1366x768-factor-1 1366x768-switch-1; do
    size=${screen%%[@-]*}
    echo "=== $screen"
    "$with_x" -s "$size" -- bash "$here/scale.sh" --screen "$prog" "$screen" || rc=1
  done
  exit $rc
fi
. "$here/lib.sh"
prog=$2 name=$3
size=${name%%[@-]*}
sw=${size%x*} sh=${size#*x}
case "$name" in *@*) echo "Xft.dpi: ${name#*@}" | xrdb -merge ;; esac
args=()
case "$name" in
  *-factor-1) export QT_SCALE_FACTOR=1 ;;
  *-switch-1) args=(--scale 1) ;;
esac

"$prog" "${args[@]}" & app=$!; pids+=("$app")
check "the main window appears" wait_for 10 one_main_window
win=$(main_windows)
wait_for 10 settled "$win"
read -r wx wy < <(xdotool getwindowgeometry "$win" | sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')
read -r ww wh < <(xdotool getwindowgeometry "$win" | sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
echo "window at $wx,$wy, $ww x $wh on $sw x $sh"
inside() { [ "$wx" -ge 0 ] && [ "$wy" -ge 0 ] && [ $((wx + ww)) -le "$sw" ] && [ $((wy + wh)) -le "$sh" ]; }
near() { [ $(( $1 - $2 )) -le 1 ] && [ $(( $2 - $1 )) -le 1 ]; }  # within a pixel
centred() { near "$wx" $(( (sw - ww) / 2 )) && near "$wy" $(( (sh - wh) / 2 )); }
sized() { [ "$ww" = "$1" ] && [ "$wh" = "$2" ]; }

# Clicks at a point of the window given in its own pixels (565 x 900).
click_at() {
  xdotool mousemove $(( wx + ($1 * ww + 282) / 565 )) $(( wy + ($2 * wh + 450) / 900 )) click 1
}
ended() { ! kill -0 "$app" 2>/dev/null; }

case "$name" in
  *-factor-1|*-switch-1)
    check "the user's factor 1 gives the window in screen pixels: 565x900 ($ww x $wh)" sized 565 900
    ;;
  3840x2160@192)
    check "at the desktop's 200 % the window is 1130x1800 ($ww x $wh)" sized 1130 1800
    check "and centred ($wx,$wy)" centred
    ;;
  1920x1200@120)
    check "at 125 % the window is 706x1125 ($ww x $wh)" sized 706 1125
    check "and centred ($wx,$wy)" centred
    # A new scale of the desktop is a change of the display settings.
    echo "Xft.dpi: 144" | xrdb -merge
    notice() {
      local w
      for w in $(xdotool search --onlyvisible --name '^Quorvex$' 2>/dev/null); do
        [ "$(xdotool getwindowgeometry "$w" | sed -n 's/^ *Geometry: //p')" = "494x193" ] && echo "$w"
      done
    }
    has_notice() { [ -n "$(notice)" ]; }
    check "a new desktop scale brings the notice" wait_for 5 has_notice
    if has_notice; then
      xdotool mousemove --window "$(notice | head -n 1)" 150 110 click 1
      check "a click on it ends the program" wait_for 5 ended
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
    click_at 282 827; sleep 0.6
    click_at 446 112; sleep 1.5
    for row in $(seq 12); do
      for peg in "411 320" "444 320" "477 320" "411 353"; do
        click_at $peg; sleep 0.3
      done
    done
    sleep 0.5
    # With the game over, Esc closes at once; during a game it would ask first.
    xdotool key Escape
    check "the game was played to its end: Esc closes without a question" wait_for 5 ended
    ;;
esac
kill "$app" 2>/dev/null
finish
