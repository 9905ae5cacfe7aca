#!/usr/bin/env bash
# The command line, with and without a display: --help and --version print and exit 0; an
# unknown option or a bad value prints one line on stderr and exits 2, opening no window,
# taking no lock and leaving the settings file as it was. A start with --help while the game
# runs answers itself and leaves the running window where it is. Qt's -display, -platform and
# -name still serve. A QT_SCALE_FACTOR outside the range is left out.
# Usage: command_line.sh PROGRAM VERSION   (inside with-x.sh)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
prog=$1 version=$2
settings=$HOME/Documents/Qvrx_Stg.ini

# answer WHERE ARGS...: runs the program (WHERE: "with" or "without" a display), at most 10 s;
# sets rc, out and err.
answer() {
  local where=$1; shift
  if [ "$where" = without ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$prog" "$@" >"$sandbox/out" 2>"$sandbox/err"
  else
    timeout 10 "$prog" "$@" >"$sandbox/out" 2>"$sandbox/err"
  fi
  rc=$?
  out=$(cat "$sandbox/out") err=$(cat "$sandbox/err")
}
# One line on stderr, from the program, naming $1.
one_line() {
  [ "$(wc -l <"$sandbox/err")" -eq 1 ] && [ "${err#quorvex: }" != "$err" ] &&
    grep -qF -- "$1" "$sandbox/err"
}
usage_first() { head -n 1 "$sandbox/out" | grep -q '^Usage: quorvex'; }
no_window() { [ -z "$(main_windows)" ]; }
nothing_taken() { [ -z "$(ls -A "$XDG_RUNTIME_DIR")" ]; }

# Each refused line and a word its message must name.
refused=(
  "--foo|'--foo'"
  "--scale abc|'abc'"
  "--scale 0|'0'"
  "--scale|needs a factor"
  "--scale 10|'10'"
  "--scale=0.4|'0.4'"
  "--scale=4.5|'4.5'"
  "-scale 2|'-scale'"
  "spielstand.ini|'spielstand.ini'"
  "-display|needs a value"
  "--help=1|'--help=1'"
)

rounds() { # rounds WHERE
  local where=$1 line args word
  answer "$where" --help
  check "$where a display: --help exits 0 (got $rc)" [ "$rc" -eq 0 ]
  check "and prints the usage on stdout" [ "${out#Usage: quorvex [--scale FACTOR]}" != "$out" ]
  check "naming the range of the factor" grep -q "from 0.5 to 4" "$sandbox/out"
  check "and nothing on stderr ($err)" [ -z "$err" ]
  answer "$where" -h
  check "$where a display: -h exits 0 (got $rc)" [ "$rc" -eq 0 ]
  check "and prints the same usage" usage_first
  answer "$where" --version
  check "$where a display: --version exits 0 (got $rc)" [ "$rc" -eq 0 ]
  check "and prints the program's name and version: '$out'" [ "$out" = "Quorvex $version" ]
  check "and nothing on stderr ($err)" [ -z "$err" ]
  for line in "${refused[@]}"; do
    read -r -a args <<<"${line%%|*}"
    word=${line#*|}
    answer "$where" "${args[@]}"
    check "$where a display: ${args[*]} exits 2 (got $rc)" [ "$rc" -eq 2 ]
    check "with one line on stderr naming $word: $err" one_line "$word"
    check "and nothing on stdout" [ -z "$out" ]
  done
  check "$where a display: no window was opened" no_window
  check "and no lock or socket was made" nothing_taken
}

# Without a display, and without a settings file: none is written.
rounds without
check "no settings file was written" [ -z "$(ls -A "$HOME/Documents")" ]
# With a display, and a settings file of the user's own: it stays as it was, to the byte and
# its time.
printf '; mine\r\n[Setup]\r\nzln=11\r\nacht=8\r\ndopp=1\r\nton=0\r\n' >"$settings"
touch -d '2020-02-02 02:02:02' "$settings"
before=$(stat -c '%s %y' "$settings"; sha256sum <"$settings")
rounds with
after=$(stat -c '%s %y' "$settings"; sha256sum <"$settings")
check "the settings file is untouched" [ "$before" = "$after" ]

# A start with --help, or with a bad option, while the game runs and its window is minimised:
# it answers, ends at once and does not bring the window forward.
start_program
first=$app
xdotool windowminimize "$win"
check "the running window is minimised" wait_for 5 is_iconic "$win"
for args in "--help" "--version" "--foo"; do
  since=$(date +%s%N)
  answer with $args
  took=$(( ($(date +%s%N) - since) / 1000000 ))
  check "$args while the game runs: it answers itself (status $rc) within a second (${took} ms)" \
    sh -c "[ $rc -ne 124 ] && [ $took -lt 1000 ]"
  sleep 0.5
  check "the running window stays minimised" is_iconic "$win"
  check "and is still the only one" one_main_window
done
# A plain start does bring it forward: the check above would have seen it.
since=$(date +%s%N)
"$prog" & second=$!
brought_forward "$second" "$since" "$win" "$first"
stop_program

# Qt's options a Linux user may give: without DISPLAY, -display names the X server (the
# scale is read from it too), -platform picks the X11 platform and -name the class name the
# window manager sees.
env -u DISPLAY "$prog" -display "$DISPLAY" -platform xcb -name quorvex-cli & app=$!; pids+=("$app")
check "-display, -platform and -name: the window opens on the display named" \
  wait_for 10 one_main_window
win=$(main_windows)
named() { xprop -id "$win" WM_CLASS | grep -q '"quorvex-cli"'; }
check "with the class name given by -name" named
stop_program

# A QT_SCALE_FACTOR outside the range is left out, with a line that says so: the desktop's
# scale is taken (1 here, where the window fits), not a window of 5650 x 9000.
QT_SCALE_FACTOR=10 "$prog" 2>"$sandbox/env-err" & app=$!; pids+=("$app")
check "with QT_SCALE_FACTOR=10 the window opens" wait_for 10 one_main_window
size=$(xdotool getwindowgeometry "$(main_windows)" | sed -n 's/^ *Geometry: //p')
check "at the desktop's scale: 565x900 ($size)" [ "$size" = 565x900 ]
check "with a line on stderr that QT_SCALE_FACTOR was left out" \
  grep -q '^quorvex: QT_SCALE_FACTOR=10 left out' "$sandbox/env-err"
stop_program
finish
