#!/usr/bin/env bash
# The settings where the documents folder may not be written by the player (made read-only,
# or another user's folder holding the player's file): a setting changed before Esc is in
# the file afterwards and read by the next start. Run as root, the program runs as nobody,
# whom the folder's permissions hold. Usage: read_only_documents.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
ini="$HOME/Documents/Qvrx_Stg.ini"
printf '[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n' >"$ini"
if [ "$(id -u)" -eq 0 ]; then
  # Home, runtime folder and settings file are nobody's; the documents folder stays root's.
  chown 65534:65534 "$HOME" "$XDG_RUNTIME_DIR" "$ini"
  as_nobody "$1"
else
  prog=$1
fi
chmod 555 "$HOME/Documents"
trap 'chmod 755 "$HOME/Documents"; cleanup_sandbox' EXIT

start_program
shot "$sandbox/options.png" $options_area
xdotool key 8        # eight colours
check "8 marks eight colours" wait_for 20 changed "$sandbox/options.png" $options_area
xdotool key Escape
check "the program ends" wait_for 30 ended
stop_program
check "the eight colours were saved" saved acht=8
check "nothing else is in the documents folder" [ "$(ls -A "$HOME/Documents")" = Qvrx_Stg.ini ]

# The next start: with the file emptied while it runs, what it writes at the end is what it
# read at its start.
start_program
: >"$ini"
xdotool key Escape
check "the next start ends" wait_for 30 ended
stop_program
check "the next start read the eight colours" saved acht=8
no_sanitizer_reports
finish
