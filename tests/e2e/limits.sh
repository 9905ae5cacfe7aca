#!/usr/bin/env bash
# The program under low limits on processes (ulimit -u), open files (-n) and address space
# (-v), set on the started program itself. Where the toolkit's threads and descriptors fit, a
# game is played to the board and a termination signal then ends the program within a second
# with status 0 and the settings change in the file (an Esc too, under few descriptors);
# where they do not, the program says so in one line on stderr and ends with 1 before any
# window. Either way a start without a limit shows its window at once afterwards (no lock
# is left held).
# A limit on processes counts all processes of the user: run as root, the program runs as a
# user id of its own that no process has, so that the count is the program's threads; as
# another user, those cases are skipped.
# Usage: limits.sh PROGRAM SANITIZED (SANITIZED: ON where built with the sanitizers, whose
# shadow memory no limit on address space holds)
here=$(dirname "$0")
. "$here/lib.sh"
real=$1
sanitized=${2:-OFF}
ini="$HOME/Documents/Qvrx_Stg.ini"
err=$sandbox/stderr

runner=()
if [ "$(id -u)" -eq 0 ]; then
  uid=$((60000 + $$ % 5000))
  while grep -qs "^Uid:[[:space:]]*$uid[[:space:]]" /proc/[0-9]*/status; do uid=$((uid + 1)); done
  real=$(shared_copy "$real")
  chown -R "$uid:$uid" "$sandbox/home" "$sandbox/run"
  reports=$sandbox/reports
  mkdir "$reports"; chown "$uid:$uid" "$reports"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$reports/sanitizer"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$reports/sanitizer"
  runner=(setpriv "--reuid=$uid" "--regid=$uid" --clear-groups --)
fi

# launch LIMIT: the program started with the limit ("-u 6"), its stderr in $err.
launch() {
  rm -f "$ini"
  # The program inherits no descriptor of the test's beside the standard three (a runner may
  # pass some on), so a limit on descriptors counts the program's own alone.
  "${runner[@]}" bash -c 'for fd in /proc/$$/fd/*; do
      n=${fd##*/}; [ "$n" -gt 2 ] && [ -e "$fd" ] && eval "exec $n>&-"
    done
    ulimit '"$1"' && exec "$0"' "$real" 2>"$err" & app=$!; pids+=("$app")
}

# plays LIMIT [idle]: the program runs, eight colours are chosen and a game started on the
# board (or, idle, the board left without a game, where Esc closes without a question).
plays() {
  launch "$1"
  wait_for 10 one_main_window || { fail "$1: no window ($(head -c 300 "$err"))"; stop_program; return 1; }
  win=$(main_windows)
  wait_for 10 settled "$win"
  xdotool windowactivate --sync "$win" 2>/dev/null
  xdotool key --window "$win" 8
  xdotool mousemove --window "$win" 280 826 click 1   # Weiter
  sleep 0.8
  [ "${2:-}" = idle ] || xdotool key --window "$win" s
  sleep 1.5
  check "$1: the program plays on the board" kill -0 "$app"
}

# ends_saved LIMIT HOW: after HOW (a signal, or Escape) the program ends with 0 (within a
# second after a signal), the change in the file.
ends_saved() {
  local since rc took
  since=$(date +%s%N)
  if [ "$2" = Escape ]; then
    xdotool windowactivate --sync "$win" 2>/dev/null
    xdotool key Escape
  else
    kill -"$2" "$app"
  fi
  if ! wait_for 10 ended; then
    fail "$1: the program ends after $2"; stop_program; return
  fi
  took=$(( ($(date +%s%N) - since) / 1000000 ))
  wait "$app"; rc=$?
  [ "$2" = Escape ] || check "$1: SIG$2 ends the program within a second (${took} ms)" [ "$took" -lt 1000 ]
  check "$1: it ends with status 0 after $2 (got $rc)" [ "$rc" -eq 0 ]
  check "$1: the change is in the file" saved acht=8
}

# refused LIMIT: the program ends with 1 before any window, having said why in one line.
refused() {
  local rc
  launch "$1"
  if ! wait_for 5 ended; then
    fail "$1: the program ends"; stop_program; return
  fi
  wait "$app"; rc=$?
  check "$1: it ends with status 1 (got $rc)" [ "$rc" -eq 1 ]
  check "$1: no window was shown" [ -z "$(main_windows)" ]
  check "$1: one line on stderr ($(head -c 300 "$err"))" [ "$(grep -c . "$err")" -eq 1 ]
}

# A start without a limit afterwards: its window comes at once.
starts_after() {
  rm -f "$ini"
  "${runner[@]}" "$real" 2>/dev/null & app=$!; pids+=("$app")
  check "after $1: a start without a limit shows its window" wait_for 3 one_main_window
  kill "$app"; wait_for 5 ended; stop_program
}

if [ ${#runner[@]} -gt 0 ]; then
  # The sanitizers' leak check stops the program on a thread of its own at the end, which
  # the limit denies.
  asan=$ASAN_OPTIONS
  [ "$sanitized" = ON ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
  # Beside the main thread the toolkit needs three: the display's reader, the session bus's
  # and one to paint on; the program's own (sound, icon reading, painting aside) do without.
  for n in 1 3; do refused "-u $n"; done
  starts_after "-u 3"
  for n in 4 5 6 8 12; do
    plays "-u $n" && ends_saved "-u $n" TERM
  done
  starts_after "-u 12"
  export ASAN_OPTIONS=$asan
else
  echo "skip: limits on processes (the program cannot run as a user of its own)"
fi

# 16 descriptors: the three standard ones, the lock and the socket, the signal pair, the two
# kept for the settings file and the toolkit's seven. The sanitizers check memory through a
# pipe of their own, which 16 leave none for: there they are given 20.
for n in 16 20; do
  [ "$sanitized" = ON ] && [ "$n" -lt 20 ] && continue
  plays "-n $n" && ends_saved "-n $n" TERM
done
plays "-n 20" idle && ends_saved "-n 20" Escape
refused "-n 12"
starts_after "-n 12"

if [ "$sanitized" != ON ]; then
  for v in 300000 400000; do
    plays "-v $v" && ends_saved "-v $v" TERM
  done
fi

if [ -n "${reports:-}" ] && compgen -G "$reports/sanitizer.*" >/dev/null; then
  fail "sanitizer reports"; cat "$reports"/sanitizer.* >&2
fi
finish
