#!/usr/bin/env bash
# What the program says on the terminal with its settings and instance diagnostics switched
# on. A start in a fresh home and its end with Esc: once, that the defaults apply as there is
# no settings file, and nothing else about the file or the lock, though the file is written
# at the end. A settings file that is a link: at the start that it is not read and the
# defaults apply, at the end that it is kept, each once. A start whose runtime folder is
# passed over: why, and where the lock went.
# Usage: terminal_messages.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
log=$sandbox/log
prog=$sandbox/logged
printf '#!/bin/sh\nQT_LOGGING_RULES="quorvex.settings=true;quorvex.instance=true" exec "%s" 2>>"%s"\n' \
  "$1" "$log" >"$prog"
chmod 755 "$prog"
said() { grep -a '^quorvex\.\(settings\|instance\):' "$log"; }

start_program
xdotool key Escape
check "the program ends" wait_for 10 ended
stop_program
check "the settings file is written at the end" saved acht=6
check "that the defaults apply is said once" [ "$(said | grep -c 'not there: the defaults apply')" -eq 1 ]
check "and nothing else is said (got: $(said | tr '\n' '|'))" [ "$(said | wc -l)" -eq 1 ]

: >"$log"
ini=$HOME/Documents/Qvrx_Stg.ini
mv "$ini" "$sandbox/elsewhere.ini"
ln -s "$sandbox/elsewhere.ini" "$ini"
start_program
xdotool key Escape
check "the program ends" wait_for 10 ended
stop_program
check "the link is said not to be read at the start" \
  [ "$(said | grep -c 'not read: it is a symbolic link - the defaults apply')" -eq 1 ]
check "and to be kept at the end, with why" \
  [ "$(said | grep -c 'not written: what is there could not be read (it is a symbolic link), so it is kept')" -eq 1 ]
check "and nothing else is said (got: $(said | tr '\n' '|'))" [ "$(said | wc -l)" -eq 2 ]
check "the link is still there" [ -L "$ini" ]
rm "$ini"
mv "$sandbox/elsewhere.ini" "$ini"

: >"$log"
shared=$sandbox/shared
mkdir -m 777 "$shared"
XDG_RUNTIME_DIR=$shared start_program
xdotool key Escape
check "the program ends" wait_for 10 ended
stop_program
check "the runtime folder passed over is said, with why" \
  [ "$(said | grep -c "no lock folder 1 of 3 - $shared is no folder of this user")" -eq 1 ]
check "and where the lock went instead" \
  [ "$(said | grep -c "lock and socket in $HOME/.cache/quorvex instead")" -eq 1 ]
check "and nothing else is said (got: $(said | tr '\n' '|'))" [ "$(said | wc -l)" -eq 2 ]
finish
