#!/usr/bin/env bash
# A second start brings the first window forward and ends; a killed first leaves no lock.
# Usage: single_instance.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

"$prog" & first=$!; pids+=("$first")
check "the first start shows its main window" wait_for 30 one_main_window
win=$(main_windows)
# Let the slide-in end before minimising.
wait_for 30 settled "$win"

xdotool windowminimize "$win"
check "the main window is minimised" wait_for 20 is_iconic "$win"

start=$(date +%s%N)
"$prog" & second=$!
brought_forward "$second" "$start" "$win" "$first"

kill -9 "$first"; wait "$first" 2>/dev/null
no_window() { ! xdotool search --name "^Quorvex" >/dev/null 2>&1; }
wait_for 20 no_window
"$prog" & again=$!; pids+=("$again")
check "after SIGKILL a new start is a first instance" wait_for 30 one_main_window
sleep 0.5   # a start that would give up after showing its window does so at once
check "and keeps running" kill -0 "$again"
kill -9 "$again"; wait "$again" 2>/dev/null
wait_for 20 no_window

# A start that has reached the first instance, but whose request the first has not read yet
# when it ends (Esc), is told that the first is closing instead of being left without an
# answer. The client connects and sends nothing, as such a start would be at that moment.
start_program
sock=$XDG_RUNTIME_DIR/AA4AD702-NUV140123-B652-50C7F685BE4C.sock
# A connection on the program's socket that it has accepted (connected, state 03, where one
# still waiting in the queue is connecting, 02).
accepted() { awk -v path="$sock" '$8 == path && $6 == "03" { found = 1 } END { exit !found }' /proc/net/unix; }
reply=$(mktemp)
python3 - "$sock" >"$reply" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
s.settimeout(15)
got = b""
try:
    while chunk := s.recv(64):
        got += chunk
except OSError:
    pass
sys.stdout.write(got.decode(errors="replace"))
PY
client=$!
check "the first instance takes the connection" wait_for 20 accepted   # nothing to read yet
xdotool key Escape
check "the first instance ends on Esc" wait_for 30 ended
wait "$client"
check "the waiting start was answered 'closing' (got '$(tr -d '\n' <"$reply")')" \
  [ "$(cat "$reply")" = "closing" ]
rm -f "$reply"

burst=()
for _ in $(seq 10); do "$prog" & burst+=($!); pids+=($!); done
running() { local p n=0; for p in "${burst[@]}"; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done; echo $n; }
one_running() { [ "$(running)" -eq 1 ]; }
wait_for 30 one_main_window
wait_for 60 one_running
check "ten simultaneous starts give exactly one main window" one_main_window
check "and exactly one of them keeps running (got $(running))" one_running
check "no other Quorvex window is visible" [ "$(visible_quorvex_windows | wc -l)" -le 1 ]
for p in "${burst[@]}"; do kill -9 "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
wait_for 20 no_window

# A runtime folder so deep that no socket path in it fits: a second start still reaches the
# first at once and brings its window back.
deep="$XDG_RUNTIME_DIR/$(printf 'd%.0s' $(seq 80))"
mkdir -m 700 "$deep"
XDG_RUNTIME_DIR=$deep start_program
xdotool windowminimize "$win"
wait_for 20 is_iconic "$win"
start=$(date +%s%N)
XDG_RUNTIME_DIR=$deep "$prog"
took=$(( ($(date +%s%N) - start) / 1000000 ))
check "deep runtime folder: the second start ends within a second (${took} ms)" [ "$took" -lt 1000 ]
check "deep runtime folder: the first window is restored" wait_for 20 is_normal "$win"
check "deep runtime folder: no second window appeared" one_main_window
stop_program

# A runtime folder that holds the lock file but has no inode left for the socket (as root: a
# tmpfs of two inodes): the first start passes it over for the next folder, and a second start
# still brings its window back at once instead of waiting ten seconds for an answer.
if [ "$(id -u)" -eq 0 ]; then
  full=$sandbox/full
  mkdir -m 700 "$full"
  if mount -t tmpfs -o nr_inodes=2,mode=0700 tmpfs "$full"; then
    trap 'umount -l "$full"; cleanup_sandbox' EXIT
    : >"$full/AA4AD702-NUV140123-B652-50C7F685BE4C.lock"
    XDG_RUNTIME_DIR=$full start_program
    xdotool windowminimize "$win"
    wait_for 5 is_iconic "$win"
    start=$(date +%s%N)
    XDG_RUNTIME_DIR=$full "$prog" & second=$!
    echo "runtime folder without a free inode:"
    brought_forward "$second" "$start" "$win" "$app"
    stop_program
  else
    fail "a tmpfs of two inodes can be mounted"
  fi
fi

finish
