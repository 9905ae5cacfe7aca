#!/usr/bin/env bash
# A start without a sound server and without a sound card prints nothing of the sound
# libraries on the terminal: ALSA's complaints (SDL's driver finds no card) go to the
# quorvex.sound category as debug messages, and show there once those are switched on. Each
# start waits for the category's note that the program stays silent, which comes after the
# device failed to open. Usage: quiet_without_sound.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
# No card of this name on any machine, should this one have sound cards.
export ALSA_CARD=QuorvexNoCard

# Starts the program with the logging rules $1, its stderr into $sandbox/$2, and ends it by
# Esc once it has said that it stays silent.
start_with_rules() {
  QT_LOGGING_RULES=$1 "$prog" 2>"$sandbox/$2" & app=$!; pids+=("$app")
  check "the main window appears" wait_for 10 one_main_window
  check "the program says it stays silent" \
    wait_for 10 grep -q '^quorvex.sound: no sound for now' "$sandbox/$2"
  win=$(main_windows)
  wait_for 10 settled "$win"
  xdotool windowactivate --sync "$win" 2>/dev/null
  xdotool key Escape
  check "the program ends after Esc" wait_for 10 ended
  wait "$app"
}
# True when file $1 holds messages of the quorvex.sound category only; tells the others.
only_category() { ! grep -v '^quorvex\.sound: ' "$1" >&2; }
# No line of the library's own ("ALSA lib file:line:(function) ..."), raw or in the category.
no_alsa() { ! grep 'ALSA lib' "$1" >&2; }

start_with_rules "quorvex.sound.info=true" info.err
check "no line on stderr but the category's" only_category "$sandbox/info.err"
check "and none of them from ALSA" no_alsa "$sandbox/info.err"

start_with_rules "quorvex.sound.info=true;quorvex.sound.debug=true" debug.err
check "with its debug messages on, ALSA's show in the category" \
  grep -q "^quorvex.sound: ALSA lib .*cannot find card 'QuorvexNoCard'" "$sandbox/debug.err"
check "and only there" only_category "$sandbox/debug.err"
finish
