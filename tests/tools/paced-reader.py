#!/usr/bin/env python3
"""A sound device behind a FIFO: reads what a PulseAudio pipe sink writes as fast as it would
play (s16le, 2 channels, 44100 Hz) from a pipe of one page, so the sink's latency stays short
(or of PIPE_BYTES, whose fill is then the sink's latency).
Stopped (SIGSTOP), it takes nothing, like a device that is slow to start; once it goes on
(SIGCONT) it plays in real time again from there.
Usage: paced-reader.py FIFO [PIPE_BYTES]"""
import fcntl
import os
import sys
import time

F_SETPIPE_SZ = 1031
RATE = 44100 * 2 * 2  # bytes a second
CHUNK = RATE // 100   # 10 ms

# Opened before the sink opens it, so that the pipe is still empty when it is made smaller.
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, F_SETPIPE_SZ, int(sys.argv[2]) if len(sys.argv) > 2 else 4096)
os.set_blocking(fd, True)
start, taken = time.monotonic(), 0
while True:
    lag = time.monotonic() - (start + taken / RATE)
    if lag > 0.05:  # it was stopped: it plays on from now, not faster
        start, taken = time.monotonic(), 0
    elif lag < 0:
        time.sleep(-lag)
    data = os.read(fd, CHUNK)
    if not data:  # no sink has the pipe open (yet)
        time.sleep(0.01)
        continue
    taken += len(data)
