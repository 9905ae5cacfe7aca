#!/usr/bin/env bash
# A scripted game under valgrind memcheck: start, one whole game, Esc. Passes with no memory
# error and no definite leak (suppressions only for toolkit and system libraries, see
# tests/valgrind/quorvex.supp). Slow (a few minutes), so not part of the test command.
# Usage: memcheck.sh PROGRAM XPOKE   (inside with-x.sh)
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
xpoke=$2
supp="$here/../valgrind/quorvex.supp"
log="$sandbox/memcheck.log"
ini="$HOME/Documents/Qvrx_Stg.ini"
ended() { ! kill -0 "$app" 2>/dev/null; }

printf '[Setup]\r\nzln=12\r\nacht=4\r\ndopp=0\r\nton=1\r\n' >"$ini"
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=30 \
  --child-silent-after-fork=yes --suppressions="$supp" --gen-suppressions=all \
  --log-file="$log" "$prog" & app=$!; pids+=("$app")
check "the main window appears" wait_for 120 one_main_window
win=$(main_windows)
wait_for 60 settled "$win"
wait_for 120 quiet "$app"   # under valgrind the pictures are still being read
activate "$win"
out=$(XPOKE_SLOW=15 "$xpoke" monkey "$app" "$win" 1 1 0); rc=$?
echo "$out"
check "a whole game is played (status $rc)" [ "$rc" -eq 0 ]
activate "$win"
xdotool key Escape
check "Esc ends the program" wait_for 120 ended
wait "$app"; rc=$?
sed -n '/ERROR SUMMARY/p; /definitely lost/p' "$log"
check "no memory error and no definite leak (exit code $rc)" [ "$rc" -eq 0 ]
[ "$rc" -eq 0 ] || cat "$log" >&2
finish
