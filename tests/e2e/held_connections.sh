#!/usr/bin/env bash
# Another process of the user holds 1100 connections to the running program's socket, each
# with one byte of a request sent: the program, under the usual limit of 1024 descriptors,
# stays idle, and a second start still brings its window forward at once.
# Usage: held_connections.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

(ulimit -n 1024 && exec "$prog") & app=$!; pids+=("$app")
wait_for 10 one_main_window || { fail "the main window appears"; finish; }
win=$(main_windows)
wait_for 10 settled "$win"
xdotool windowminimize "$win"
check "the main window is minimised" wait_for 5 is_iconic "$win"

ready=$sandbox/held
python3 - "$XDG_RUNTIME_DIR/AA4AD702-NUV140123-B652-50C7F685BE4C.sock" "$ready" <<'PY' &
import resource, socket, struct, sys, time
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
held, refused = [], 0
while len(held) < 1100 and refused < 3:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # Blocking, so that a connect waits while the backlog is full, but for 2 s at most.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDTIMEO, struct.pack("ll", 2, 0))
    try:
        s.connect(sys.argv[1])
        s.send(b"Q")
        held.append(s)
        refused = 0
    except OSError:
        s.close()
        refused += 1
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(len(held)))
import os
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
while True:
    time.sleep(60)
PY
holder=$!; pids+=("$holder")
check "the other process has made its connections" wait_for 30 test -e "$ready"
echo "connections made: $(cat "$ready" 2>/dev/null)"

ticks() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
before=$(ticks); sleep 5; used=$(( $(ticks) - before ))
check "the program stays idle meanwhile ($used ticks in 5 s)" [ "$used" -lt 25 ]

start=$(date +%s%N)
"$prog" & second=$!
brought_forward "$second" "$start" "$win" "$app"
kill -9 "$holder"; wait "$holder" 2>/dev/null
stop_program
finish
