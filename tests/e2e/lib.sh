# Shared helpers for the end-to-end tests; sourced, runs inside tests/tools/with-x.sh.
set -u
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# Every test gets its own runtime folder, home and documents folder.
sandbox=$(mktemp -d)
mkdir -p "$sandbox/run" "$sandbox/home/Documents"
chmod 700 "$sandbox/run"
export XDG_RUNTIME_DIR="$sandbox/run" HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/home/.config"
# Unless a test brings its own sound server, the program finds none (and starts none).
export PULSE_SERVER="${PULSE_SERVER:-unix:$sandbox/no-sound-server}"
pids=()
# The start time (in clock ticks since boot) of a process, which with its id names it for good:
# the id of a process that has ended is given to a new one sooner or later.
started_at() { awk '{ sub(/^.*\) /, ""); print $20 }' "/proc/$1/stat" 2>/dev/null; }
# adopt PID: a process that is not a job of this script (a daemon that forked away) is ended
# with the test, if it is still that process then.
declare -A adopted=()
adopt() { adopted[$1]=$(started_at "$1"); }
cleanup_sandbox() {
  # Only what is still this test's own: its running jobs and the adopted processes. An id
  # that has ended may be another test's process by now.
  local p running=" $(jobs -rp | tr '\n' ' ') "
  for p in "${pids[@]}"; do
    [[ $running == *" $p "* ]] && kill -9 "$p" 2>/dev/null
  done
  for p in "${!adopted[@]}"; do
    [ -n "${adopted[$p]}" ] && [ "$(started_at "$p")" = "${adopted[$p]}" ] && kill -9 "$p" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$sandbox"
}
trap cleanup_sandbox EXIT

caption=$'Quorvex \302\240 '  # space, no-break space (UTF-8 bytes), space

# Windows (ids) whose _NET_WM_NAME is exactly the main caption.
main_windows() {
  local w name
  for w in $(xdotool search --name '^Quorvex' 2>/dev/null); do
    name=$(xprop -id "$w" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
    [ "$name" = "$caption" ] && echo "$w"
  done
}
# Mapped top-level windows with any caption starting with Quorvex.
visible_quorvex_windows() { xdotool search --onlyvisible --name '^Quorvex' 2>/dev/null; }

wait_for() { # wait_for seconds command...
  local until=$(( $(date +%s%N) + $1 * 1000000000 )); shift
  while ! "$@"; do
    [ "$(date +%s%N)" -gt "$until" ] && return 1
    sleep 0.05
  done
}

wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p'; }
is_iconic() { [ "$(wm_state "$1")" = "Iconic" ]; }
is_normal() { [ "$(wm_state "$1")" = "Normal" ]; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# Window $1 is minimised: iconic, and hidden (mutter keeps a minimised window mapped, so its
# map state says nothing).
minimised() { is_iconic "$1" && xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN; }
restored() { is_normal "$1" && ! xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN; }
# Window $1 stands above window $2 in the window manager's stacking order.
stacked_above() {
  xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk -v a="$(printf 0x%x "$1")" -v b="$(printf 0x%x "$2")" '
    { for (i = 1; i <= NF; i++) { if ($i == a) ai = i; if ($i == b) bi = i } } END { exit !(ai > bi && bi > 0) }'
}
one_main_window() { [ "$(main_windows | wc -l)" -eq 1 ]; }

# Where window $1 comes to rest at the end of its slide-in, "x y": centred on the screen, and
# kept inside the work area where it fits there.
rest_place() {
  local sw sh ax ay aw ah
  read -r sw sh < <(xdotool getdisplaygeometry)
  read -r ax ay aw ah _ < <(xprop -root -notype _NET_WORKAREA 2>/dev/null | sed -n 's/^[^=]*= *//; s/,/ /gp')
  [ -n "${ah:-}" ] || { ax=0 ay=0 aw=$sw ah=$sh; }
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
  # A window taller than the work area stands with its top at the work area's top.
  if [ "$HEIGHT" -gt "$ah" ]; then
    echo "$(centred_in "$sw" "$WIDTH" "$ax" "$aw") $ay"
  else
    echo "$(centred_in "$sw" "$WIDTH" "$ax" "$aw") $(centred_in "$sh" "$HEIGHT" "$ay" "$ah")"
  fi
}
centred_in() { # SCREEN SIZE WORK_START WORK_SIZE
  local at=$(( ($1 - $2) / 2 ))
  if [ "$2" -le "$4" ]; then
    [ "$at" -lt "$3" ] && at=$3
    [ "$at" -gt $(( $3 + $4 - $2 )) ] && at=$(( $3 + $4 - $2 ))
  fi
  echo "$at"
}
within_a_pixel() { [ $(( $1 - $2 )) -le 1 ] && [ $(( $2 - $1 )) -le 1 ]; }
# True once window $1 is shown at its rest place (its slide-in has ended), to within a pixel
# (the program centres it in its own pixels).
settled() {
  local rx ry
  xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 1
  read -r rx ry < <(rest_place "$1")
  window_at "$1"
  within_a_pixel "$wx" "$rx" && within_a_pixel "$wy" "$ry"
}
# True when window $1 stands at the same place over 0.3 s (it is not being moved).
still() {
  local a b
  a=$(xdotool getwindowgeometry "$1"); sleep 0.3; b=$(xdotool getwindowgeometry "$1")
  [ "$a" = "$b" ]
}
# True once process $1 holds a socket: a watcher of ours has its connection to the X server.
connected() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q socket; }
# How many times the threads of process $1 have been run, added up: each wake-up counts one.
runs() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $3 } END { print n + 0 }'; }
# True when no thread of process $1 woke for 0.3 s: its timers have stopped (a slide has ended).
quiet() { local a; a=$(runs "$1"); sleep 0.3; [ "$(runs "$1")" = "$a" ]; }
# Makes window $1 the active window, asking the window manager again until it is.
activate() { wait_for 20 activated "$1"; }
activated() { is_active "$1" || { xdotool windowactivate "$1" 2>/dev/null; false; }; }

ended() { ! kill -0 "$app" 2>/dev/null; }
# Reaps the program, killing it if it still runs.
stop_program() { kill -9 "$app" 2>/dev/null; wait "$app" 2>/dev/null; }

# Starts the program as $app and waits until its main window $win has come to rest at wx, wy
# and is the active window.
start_program() {
  "$prog" & app=$!; pids+=("$app")
  wait_for 30 one_main_window || { fail "the main window appears"; finish; }
  win=$(main_windows)
  wait_for 30 settled "$win" || fail "the main window comes to rest at its place"
  window_at "$win"
  activate "$win" || fail "the main window becomes active"
}
# A change of the display settings: the screen goes to 1000x700 (the program answers with its
# notice, 395x154).
change_display() {
  xrandr --newmode 1000x700 50 1000 1010 1020 1030 700 701 702 703 2>/dev/null
  xrandr --addmode screen 1000x700
  xrandr --output screen --mode 1000x700
}
# brought_forward PID SINCE WINDOW RUNNING: the start PID (begun, or let go on, at SINCE, in
# date +%s%N) ends within a second with 0, having brought the minimised main window WINDOW of
# the instance RUNNING forward: restored and active, the only main window, RUNNING still runs.
brought_forward() {
  local rc took
  wait "$1"; rc=$?
  took=$(( ($(date +%s%N) - $2) / 1000000 ))
  check "the start exits with 0 (got $rc)" [ "$rc" -eq 0 ]
  check "and ends within a second (${took} ms)" [ "$took" -lt 1000 ]
  check "the running window is restored" wait_for 20 is_normal "$3"
  check "and active" wait_for 20 is_active "$3"
  check "no second window appeared" one_main_window
  check "the running instance still runs" kill -0 "$4"
}
# Where window $1 stands on the screen: sets wx and wy.
window_at() { eval "$(xdotool getwindowgeometry --shell "$1")"; wx=$X; wy=$Y; }
# Moves the pointer to point (x, y) of the main window.
point() { xdotool mousemove $((wx + $1)) $((wy + $2)); }
# shot FILE X Y W H: the screen's pixels in a rectangle of the main window.
shot() { import -window root -crop "${4}x${5}+$((wx + $2))+$((wy + $3))" +repage "$1"; }
# Where with-x.sh says so (under mutter), the shot is of the main window's own picture.
if [ "${WITH_X_PICTURES:-root}" = window ]; then
  shot() { import -window "$win" -crop "${4}x${5}+$2+$3" +repage "$1"; }
fi
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
# changed FILE X Y W H: the rectangle no longer shows what FILE, a shot of it, holds.
changed() { shot "$sandbox/now.png" "$2" "$3" "$4" "$5"; ! same_pixels "$1" "$sandbox/now.png"; }
# changed_much FILE X Y W H: more than a tenth of the rectangle's pixels have changed, each by
# more than a tenth (a picture shows in it, not a repaint's fringe at a fractional scale).
changed_much() {
  shot "$sandbox/now.png" "$2" "$3" "$4" "$5"
  [ "$(compare -metric AE -fuzz 10% "$1" "$sandbox/now.png" null: 2>&1)" -gt \
    "$(identify -format '%[fx:int(w * h / 10)]' "$1")" ] 2>/dev/null
}
# shows FILE X Y W H: the rectangle shows what FILE, a shot of it, holds.
shows() { shot "$sandbox/now.png" "$2" "$3" "$4" "$5"; same_pixels "$1" "$sandbox/now.png"; }

# Rectangles of the main window: the settings screen's options; a part of the settings
# screen's picture, where the board shows rows; the palette, empty until a start's lid has
# landed; a square at the centre of hole K (0 to 3) of row R (1 at the top) of the board.
options_area="140 530 300 200" picture_area="100 200 200 60" palette_area="400 305 90 65"
hole() { echo "$((97 + 42 * $2)) $((198 + 55 * ($1 - 1))) 12 12"; }
# to_board COMMAND...: runs COMMAND, the player's way of going on from the settings screen
# ("Weiter"); true once the board shows.
to_board() {
  shot "$sandbox/picture.png" $picture_area
  "$@"
  wait_for 20 changed_much "$sandbox/picture.png" $picture_area
}
# to_game COMMAND...: runs COMMAND, the player's way of starting a game on the board ("Start",
# "Neu"); true once the lid has landed and the palette shows its pegs.
to_game() {
  shot "$sandbox/palette.png" $palette_area
  "$@"
  wait_for 20 changed_much "$sandbox/palette.png" $palette_area
}
# place X Y R K: a click on the palette's peg at (X, Y), which slides into hole K of row R;
# true once it has landed there and the program takes the next click.
place() {
  local at; at=$(hole "$3" "$4")
  shot "$sandbox/hole.png" $at
  point "$1" "$2"; xdotool click 1
  wait_for 20 changed_much "$sandbox/hole.png" $at || return 1
  sleep 0.2   # the slide ends a step (25 ms) after the peg shows in its hole; a click before is not taken
}

# Mapped windows of the program whose size is $1 (the question 214x141, the notice 395x154).
windows_sized() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    [ "$(xdotool getwindowgeometry "$w" | sed -n 's/^ *Geometry: //p')" = "$1" ] && echo "$w"
  done
}
question() { windows_sized 214x141 | head -n 1; }
has_question() { [ -n "$(question)" ]; }
no_question() { [ -z "$(question)" ]; }

# The icons window $1 carries, one line each, smallest first: "size r g b a" with the colour
# of its centre pixel.
window_icons() {
  xprop -len 4000000 -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*= *//' | tr -d ' ' |
    tr ',' '\n' | awk '{ v[n++] = $1 }
      END { for (i = 0; i + 1 < n; i += 2 + v[i] * v[i + 1]) {
              p = v[i + 2 + int(v[i + 1] / 2) * v[i] + int(v[i] / 2)]
              printf "%d %d %d %d %d\n", v[i], int(p / 65536) % 256, int(p / 256) % 256, p % 256,
                     int(p / 16777216) % 256 } }' | sort -n
}
# True when window $1 carries the program icon: its four sizes, and the 256-pixel image
# as the icon file has it (compared at the centre).
has_program_icon() {
  local png=$here/../../resources/data/icons/hicolor/256x256/apps/de.nuv.Quorvex.png icons
  icons=$(window_icons "$1")
  [ "$(echo "$icons" | awk '{ printf "%s ", $1 }')" = "16 32 48 256 " ] &&
    [ "$(echo "$icons" | tail -n 1)" = "256 $(convert "$png" -crop 1x1+128+128 -depth 8 rgba:- | od -An -tu1 | xargs)" ]
}

# As root: $prog runs program $1 as nobody, whose sanitizer reports (of the sanitizer build)
# go to a folder nobody may write; no_sanitizer_reports fails the test on any of them.
# A copy of program $1 that any user may run, in the sandbox: the build tree may lie where
# only its owner enters (a clone in /root). Prints its path.
shared_copy() {
  chmod 755 "$sandbox"
  mkdir -p "$sandbox/bin"; chmod 755 "$sandbox/bin"
  install -m 755 "$1" "$sandbox/bin/${1##*/}"
  echo "$sandbox/bin/${1##*/}"
}
as_nobody() {
  chmod 755 "$sandbox"
  set -- "$(shared_copy "$1")"
  reports=$sandbox/reports
  mkdir "$reports"; chown 65534:65534 "$reports"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$reports/sanitizer"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$reports/sanitizer"
  prog=$sandbox/as-nobody
  printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups -- "%s"\n' "$1" >"$prog"
  chmod 755 "$prog"
}
no_sanitizer_reports() {
  if [ -n "${reports:-}" ] && compgen -G "$reports/sanitizer.*" >/dev/null; then
    cat "$reports"/sanitizer.* >&2
    fail "no sanitizer reports"
  fi
}
# The streams of the program $app on the sound server: "running corked", counted.
streams() {
  pactl list sink-inputs 2>/dev/null | awk -v pid="\"$app\"" '
    function count() { if (mine) { n++; c += corked } mine = 0; corked = 0 }
    /^Sink Input #/ { count() }
    /Corked: yes/ { corked = 1 }
    $1 == "application.process.id" && $3 == pid { mine = 1 }
    END { count(); printf "%d %d\n", n - c, c }'
}
# The program's sounds have been heard: the server holds only its one corked stream, kept for
# the next sound.
sounds_heard() { [ "$(streams)" = "0 1" ]; }
# Recording from the sound server's monitor into file $1 (as $rec), and what it holds.
record() { parec -d spk.monitor --raw --format=s16le --channels=1 --rate=22050 >"$1" & rec=$!; }
rms() { sox -t raw -r 22050 -e signed -b 16 -c 1 "$1" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }
louder() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# File $1 holds a sound heard so far.
heard() { louder "$(rms "$1")" 0.01; }

# The settings file holds line $1 (without its CR LF).
saved() { grep -q "^$1"$'\r$' "$HOME/Documents/Qvrx_Stg.ini" 2>/dev/null; }

finish() {
  if [ "$failures" -eq 0 ]; then echo "all checks passed"; exit 0; fi
  echo "$failures check(s) failed" >&2; exit 1
}
