#!/usr/bin/env bash
# The single-instance guard where the runtime folder cannot be used: no XDG_RUNTIME_DIR and
# the folder under the temp dir made first by another user; a symbolic link at the lock
# path; no home either. Each time a second start brings the first window forward and
# ends, and nothing a link points to is made. Usage: foreign_runtime.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
name=AA4AD702-NUV140123-B652-50C7F685BE4C
root=0; [ "$(id -u)" -eq 0 ] && root=1

# Another user's folder where this user's fallback under the temp dir would go.
foreign_tmp() {
  export TMPDIR="$sandbox/tmp-$1"
  mkdir -p "$TMPDIR"; chmod 1777 "$TMPDIR"
  mkdir "$TMPDIR/quorvex-$(id -u)"
  chown 65534:65534 "$TMPDIR/quorvex-$(id -u)"; chmod 777 "$TMPDIR/quorvex-$(id -u)"
}

ended() { ! kill -0 "$1" 2>/dev/null; }

# Two starts under the current environment: one window; the second ends at once.
two_starts() {
  "$prog" 2>"$sandbox/first.err" & first=$!; pids+=("$first")
  check "the first start shows its main window" wait_for 30 one_main_window
  win=$(main_windows)
  wait_for 30 settled "$win"
  xdotool windowminimize "$win"
  wait_for 20 is_iconic "$win"
  local start rc took
  start=$(date +%s%N)
  "$prog" 2>"$sandbox/second.err" & second=$!; pids+=("$second")
  rc=running
  if wait_for 2 ended "$second"; then wait "$second"; rc=$?; fi
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  check "the second start ends within 2 s with 0 (got $rc after ${took} ms)" [ "$rc" = 0 ]
  check "the first window is brought back" wait_for 20 is_normal "$win"
  check "no second window appeared" one_main_window
  kill -9 "$first" "$second" 2>/dev/null; wait "$first" "$second" 2>/dev/null
  wait_for 20 sh -c '! xdotool search --name "^Quorvex" >/dev/null 2>&1'
}

if [ "$root" -eq 1 ]; then
  echo "-- no runtime folder, the temp dir's folder made by another user"
  (
    unset XDG_RUNTIME_DIR
    foreign_tmp a
    two_starts
    check "the lock is in the user's cache folder" [ -f "$HOME/.cache/quorvex/$name.lock" ]
    finish
  ) || failures=$((failures + 1))
fi

echo "-- a symbolic link at the lock path"
(
  mkdir -p "$sandbox/elsewhere"
  ln -s "$sandbox/elsewhere/target" "$XDG_RUNTIME_DIR/$name.lock"
  two_starts
  check "nothing was made where the link points" [ ! -e "$sandbox/elsewhere/target" ]
  check "the link is still there" [ -L "$XDG_RUNTIME_DIR/$name.lock" ]
  finish
) || failures=$((failures + 1))

if [ "$root" -eq 1 ]; then
  echo "-- no runtime folder, no home, the temp dir's folder made by another user"
  # Socket names in the abstract namespace are shared by everything in one network
  # namespace: this case gets one of its own, so that no other run can meet it (X is
  # still reached through its socket file).
  wrap=(); unshare --net true 2>/dev/null && wrap=(unshare --net)
  export -f two_starts ended check fail wait_for main_windows one_main_window settled rest_place \
    centred_in within_a_pixel window_at is_iconic \
    is_normal wm_state finish
  documents=0; [ -e /Documents ] && documents=1
  export prog sandbox caption failures documents
  foreign_tmp c
  "${wrap[@]}" env -u XDG_RUNTIME_DIR -u HOME bash -c '
    pids=()
    two_starts
    check "the log says that no private folder was found" grep -q "no private folder" "$sandbox/first.err"
    [ "$documents" -eq 1 ] || check "no settings folder was made at the root" [ ! -e /Documents ]
    finish' || failures=$((failures + 1))
fi

finish
