#!/usr/bin/env python3
"""Runs the program and the reference program side by side on the X server this script finds
in $DISPLAY and prints what each costs.

Reference and program run interleaved, each run with its own home and runtime folder, once
with a private PulseAudio server and once without any sound server. Everything is observed
from outside: the window's creation, mapping, placements and damaged areas come from the X
server (xprobe), processor time and wake-ups from /proc (per-thread schedstat), memory from
/proc/PID/status and /proc/PID/maps, input goes in through XTest.

The reference paints one image. Two more builds of it give the floor for the content of the
program's first screen: with the settings screen's texts, and with those and a short sound
played once the first frame is painted (--floor-text, --floor-sound).

Usage: measure.py --program P --reference R --xprobe X --sounds DIR [--runs N] [--idle S]
                  [--rows N] [--starts N] [--floor-text T --floor-sound S] [--trace]
                  [--label TEXT] [--dump DIR] [--check]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import threading
import time
import wave

SCREEN_W = 1280
WIN_W, WIN_H = 565, 900
FPO = (SCREEN_W - WIN_W) // 2  # where the slide-in ends

# Window points of the program's controls with its default settings (6 colours, 12 rows).
WEITER = (224 + 58, 809 + 18)
PEGS = [(400 + 11, 309 + 11), (433 + 11, 309 + 11), (466 + 11, 309 + 11), (400 + 11, 342 + 11)]

# Animation schedules: interval of a tick in ms.
SLIDE_TICK = 10
LID_TICK, LID_TICKS = 12, 34
PEG_STEP = 25
# A peg's step repaints at most this many pixels each way: the peg (22 pixels at scale 1) at its
# old and its new place, up to 44 pixels apart.
STEP_BOX = 90

SYNC_SOUNDS = ("tst", "blub")

DUMP, DUMPED = None, 0  # --dump: a folder for the event log of each run


# --- the probe -------------------------------------------------------------------------------


class Probe:
    """A program started under xprobe, with the events seen so far."""

    def __init__(self, xprobe, argv, env):
        self.proc = subprocess.Popen([xprobe] + argv, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, env=env, bufsize=1)
        self.events = []
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.pid = int(self.wait_event(lambda e: e[1] == "pid", 5)[2])
        # The probe's clock is CLOCK_MONOTONIC from the program's start, like time.monotonic().
        self.started = float(self.wait_event(lambda e: e[1] == "clock", 5)[3])
        self.main = None

    def _read(self):
        for line in self.proc.stdout:
            f = line.split()
            if len(f) < 2:
                continue
            with self.lock:
                self.events.append([float(f[0]), f[1]] + f[2:])

    def now(self):
        """Milliseconds since the program was started, on the probe's clock."""
        return (time.monotonic() - self.started) * 1e3

    def snapshot(self):
        with self.lock:
            return list(self.events)

    def wait_event(self, pred, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for e in self.snapshot():
                if pred(e):
                    return e
            time.sleep(0.005)
        raise TimeoutError("no such event")

    def find_main(self, timeout=10, any_owner=False):
        """The program's 565 x 900 window."""
        def pick():
            ev = self.snapshot()
            sized = {e[2] for e in ev if e[1] == "create" and e[3:5] == [str(WIN_W), str(WIN_H)]}
            owned = {e[2] for e in ev if e[1] == "owner" and (any_owner or int(e[3]) == self.pid)}
            both = sized & owned
            return next(iter(both)) if both else None
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            w = pick()
            if w:
                self.main = w
                return w
            time.sleep(0.005)
        raise TimeoutError("the window did not appear")

    def send(self, cmd):
        self.proc.stdin.write(cmd + "\n")
        self.proc.stdin.flush()

    def sent_after(self, what, after):
        return self.wait_event(lambda e: e[1] == "sent" and e[2] == what and e[0] >= after, 5)[0]

    def click(self, x, y):
        t = self.now()
        self.send(f"click {self.main} {x} {y}")
        return self.sent_after("release", t)

    def key(self, name):
        t = self.now()
        self.send(f"key {name}")
        return self.sent_after("key", t)

    def frames(self, win=None, start=0.0, end=1e18):
        """Damage grouped into frames: events less than 1.5 ms apart belong together.
        Each frame: [time of its first event, x0, y0, x1, y1, area]."""
        win = win or self.main
        out = []
        for e in self.snapshot():
            if e[1] != "damage" or e[2] != win or not start <= e[0] <= end:
                continue
            x, y, w, h = map(int, e[3:7])
            if out and e[0] - out[-1][6] < 1.5:
                f = out[-1]
                f[1], f[2] = min(f[1], x), min(f[2], y)
                f[3], f[4] = max(f[3], x + w), max(f[4], y + h)
                f[5] += w * h
                f[6] = e[0]
            else:
                out.append([e[0], x, y, x + w, y + h, w * h, e[0]])
        return out

    def positions(self, start=0.0, end=1e18):
        out = []
        for e in self.snapshot():
            if e[1] == "pos" and e[2] == self.main and start <= e[0] <= end:
                out.append((e[0], int(e[3])))
        return out

    def stop(self):
        if DUMP:
            global DUMPED
            DUMPED += 1
            with open(os.path.join(DUMP, f"run{DUMPED:02d}.log"), "w") as f:
                for e in self.snapshot():
                    f.write(" ".join(str(x) for x in e) + "\n")
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        try:
            self.send("quit")
        except (BrokenPipeError, ValueError):
            pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


# --- /proc -----------------------------------------------------------------------------------


def threads(pid):
    """{tid: (name, ns on a processor, times scheduled)} of a running process."""
    out = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return out
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                run, _, slices = f.read().split()
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
        except (FileNotFoundError, ProcessLookupError, ValueError):
            continue
        out[int(tid)] = (name, int(run), int(slices))
    return out


def cpu_ms(pid):
    """Processor time of the whole process so far, exited threads included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1e3 / os.sysconf("SC_CLK_TCK")


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def shared_objects(pid):
    with open(f"/proc/{pid}/maps") as f:
        return len({line.split()[-1] for line in f
                    if len(line.split()) >= 6 and ".so" in os.path.basename(line.split()[-1])})


class Sampler:
    """Reads how often a thread has been scheduled, every 2 ms on the probe's clock, so that
    its wake-ups between two events seen later can be told (reading /proc wakes nobody)."""

    def __init__(self, probe, tid):
        self.probe, self.path, self.points = probe, f"/proc/{probe.pid}/task/{tid}/schedstat", []
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while self.running:
            try:
                with open(self.path) as f:
                    slices = int(f.read().split()[2])
            except (FileNotFoundError, ProcessLookupError, ValueError):
                return
            self.points.append((self.probe.now(), slices))
            time.sleep(0.002)

    def stop(self):
        self.running = False
        self.thread.join()

    def between(self, start, end):
        """Times scheduled from the last reading before `start` to the first after `end`."""
        before = [n for t, n in self.points if t <= start]
        after = [n for t, n in self.points if t >= end]
        return after[0] - before[-1] if before and after else None


def idle(pid, seconds, server_pid=None):
    """CPU share in % and wake-ups a second, of the process, its GUI thread and the server."""
    a, sa = threads(pid), threads(server_pid) if server_pid else {}
    t0 = time.monotonic()
    time.sleep(seconds)
    b, sb = threads(pid), threads(server_pid) if server_pid else {}
    wall = time.monotonic() - t0

    def delta(x, y, only=None):
        run = sum(y[t][1] - x[t][1] for t in y if t in x and (only is None or t == only))
        n = sum(y[t][2] - x[t][2] for t in y if t in x and (only is None or t == only))
        return 100.0 * run / 1e9 / wall, n / wall
    cpu, wake = delta(a, b)
    _, gui_wake = delta(a, b, pid)
    busy = sorted(((b[t][2] - a[t][2]) / wall, b[t][0]) for t in b if t in a)
    r = {"cpu": cpu, "wake": wake, "gui_wake": gui_wake,
         "busiest": ", ".join(f"{n} {w:.0f}/s" for w, n in reversed(busy) if w > 0.5)}
    if server_pid:
        r["srv_cpu"], r["srv_wake"] = delta(sa, sb)
    return r


# --- sound server ----------------------------------------------------------------------------


class SoundServer:
    """A private PulseAudio server with a null sink, like a desktop's: nothing plays, nothing
    runs."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="bench-pulse-")
        os.makedirs(f"{self.dir}/run", mode=0o700)
        os.makedirs(f"{self.dir}/home")
        env = dict(os.environ, XDG_RUNTIME_DIR=f"{self.dir}/run", HOME=f"{self.dir}/home",
                   XDG_CONFIG_HOME=f"{self.dir}/home/.config")
        self.socket = f"{self.dir}/run/native"
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "--use-pid-file=no", "--realtime=no", "--high-priority=no",
             "--log-target=stderr", "--load=module-null-sink sink_name=spk",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={self.socket}",
             "--load=module-suspend-on-idle"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env["PULSE_SERVER"] = "unix:" + self.socket
        for _ in range(200):
            if subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.05)
        else:
            raise RuntimeError("pulseaudio did not start")
        self.pid = self.proc.pid

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def played_out(server, pid, timeout=6.0):
    """Waits until process `pid` plays nothing on `server`: none of its streams runs (a stream
    goes, or is corked, once its sound has been heard). Returns the seconds waited, None when
    it still plays after `timeout`."""
    env = dict(os.environ, PULSE_SERVER="unix:" + server.socket)
    t0 = time.monotonic()
    while True:
        out = subprocess.run(["pactl", "list", "sink-inputs"], env=env, capture_output=True,
                             text=True).stdout
        mine = [b for b in out.split("Sink Input #")[1:]
                if f'application.process.id = "{pid}"' in b]
        if all("Corked: yes" in b for b in mine):
            return time.monotonic() - t0
        if time.monotonic() - t0 > timeout:
            return None
        time.sleep(0.05)


def idle_beside_another_stream(server, pid, seconds):
    """idle() while another program plays into the sound server (silence, at the long latency
    a player of music asks for): the sink runs all the time, and mixes in periods as short as
    the shortest latency any stream on it asks for, corked or not."""
    env = dict(os.environ, PULSE_SERVER="unix:" + server.socket)
    other = subprocess.Popen(["pacat", "--playback", "--raw", "--format=s16le", "--rate=44100",
                              "--channels=2", "/dev/zero"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)  # connected, and the sink running on the latencies asked of it
        return idle(pid, seconds, server.pid)
    finally:
        other.kill()
        other.wait()


# --- one run ---------------------------------------------------------------------------------


def sandbox(server, bus=None):
    d = tempfile.mkdtemp(prefix="bench-run-")
    os.makedirs(f"{d}/run", mode=0o700)
    os.makedirs(f"{d}/home/Documents")
    env = dict(os.environ, HOME=f"{d}/home", XDG_RUNTIME_DIR=f"{d}/run",
               XDG_CONFIG_HOME=f"{d}/home/.config")
    env.pop("SDL_AUDIODRIVER", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if bus:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    env["PULSE_SERVER"] = ("unix:" + server.socket) if server else f"unix:{d}/no-sound-server"
    return d, env


class SessionBus:
    """A private D-Bus session bus, as a desktop session has one."""

    def __init__(self):
        self.proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      "--print-address=1"], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon did not start")

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def settle(probe, since, quiet_ms=150, timeout=5.0):
    """Waits until the window has drawn nothing for `quiet_ms` since `since` (probe time);
    returns the last frame time."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        f = probe.frames()
        last = max(f[-1][0] if f else 0.0, since)
        if probe.now() - last >= quiet_ms:
            return last
        time.sleep(0.02)
    return probe.frames()[-1][0]


def start_figures(probe):
    ev = probe.snapshot()
    mapped = next(e[0] for e in ev if e[1] == "map" and e[2] == probe.main)
    first = next(f[0] for f in probe.frames() if f[0] >= mapped)
    return {"map": mapped, "frame": first}


def first_frame_after(probe, t, outside=None, timeout=3.0):
    """Milliseconds from `t` to the first frame (that is not wholly inside `outside`, a rect
    x, y, w, h)."""
    def inside(f):
        if not outside:
            return False
        x, y, w, h = outside
        return f[1] >= x and f[2] >= y and f[3] <= x + w and f[4] <= y + h
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        f = [fr for fr in probe.frames(start=t) if not inside(fr)]
        if f:
            return f[0][0] - t
        time.sleep(0.005)
    return None


def beside(args):
    """The length of the idle window beside another program's stream. The other program's
    refills wake the server 4 to 8 times a second, unevenly: in windows of 5 s the program's
    median stood 0.4 wake-ups a second above the reference's in one full run and 1.4 in the
    next, with the same sound code; in windows of 20 s, 0.1."""
    return max(args.idle / 2, 0.5)


def run_reference(args, server):
    d, env = sandbox(server)
    p = Probe(args.xprobe, [args.reference], env)
    try:
        p.find_main()
        p.wait_event(lambda e: e[1] == "damage" and e[2] == p.main, 10)
        time.sleep(1.0)
        r = start_figures(p)
        r["end"] = r["frame"]
        r["rss"] = status(p.pid, "VmHWM") / 1024
        r["so"] = shared_objects(p.pid)
        r["threads"] = status(p.pid, "Threads")
        r["idle"] = {"settings": idle(p.pid, args.idle, server and server.pid)}
        if server:
            r["idle"]["beside"] = idle_beside_another_stream(server, p.pid, beside(args))
        return r
    finally:
        p.stop()
        shutil.rmtree(d, ignore_errors=True)


def run_floor(args, program, server):
    """A floor program: its start, and its memory once its sound (a quarter of a second) has
    played."""
    return run_start(args, program, server, memory_after=1.0)


def run_start(args, program, server, memory_after=None, bus=None):
    """One start alone: the program started, its first frame seen, the program killed; with
    `memory_after`, that many seconds after the first frame, its peak memory and shared
    objects read first."""
    d, env = sandbox(server, bus)
    p = Probe(args.xprobe, [program], env)
    try:
        p.find_main()
        p.wait_event(lambda e: e[1] == "damage" and e[2] == p.main, 10)
        r = start_figures(p)
        if memory_after is not None:
            time.sleep(memory_after)
            r["rss"] = status(p.pid, "VmHWM") / 1024
            r["so"] = shared_objects(p.pid)
        return r
    finally:
        p.stop()
        shutil.rmtree(d, ignore_errors=True)


# Other games of the desktop, measured with the same probe where they are installed.
OTHERS = ("kmines", "ksudoku", "gnome-mines")


def other_programs():
    found = []
    for name in OTHERS:
        path = shutil.which(name) or (f"/usr/games/{name}"
                                      if os.access(f"/usr/games/{name}", os.X_OK) else None)
        if path:
            found.append((name, path))
    return found


def run_other(args, program, server):
    """A start of another program: its first window that is mapped (of its own process), the
    first frame painted into it, and its peak memory, shared objects and threads a second
    later."""
    d, env = sandbox(server)
    p = Probe(args.xprobe, [program], env)
    try:
        def mapped():
            ev = p.snapshot()
            owned = {e[2] for e in ev if e[1] == "owner" and int(e[3]) == p.pid}
            return next((e for e in ev if e[1] == "map" and e[2] in owned), None)
        m = p.wait_event(lambda e: mapped() is not None, 20) and mapped()
        p.main = m[2]
        p.wait_event(lambda e: e[1] == "damage" and e[2] == p.main and e[0] >= m[0], 10)
        r = start_figures(p)
        time.sleep(1.0)
        r["rss"] = status(p.pid, "VmHWM") / 1024
        r["so"] = shared_objects(p.pid)
        r["threads"] = status(p.pid, "Threads")
        return r
    except TimeoutError:
        return None
    finally:
        p.stop()
        shutil.rmtree(d, ignore_errors=True)


def schedule_ratio(points, tick):
    """Ratio of the time from the first to the last of `points` (time, tick number) to the
    schedule's ticks x interval."""
    if len(points) < 2 or points[-1][1] == points[0][1]:
        return None
    return (points[-1][0] - points[0][0]) / ((points[-1][1] - points[0][1]) * tick)


def slide_in(probe):
    pos = probe.positions()
    end = next((t for t, x in pos if x == FPO), None)
    # The program's own places: 40 pixels a tick from -565, the last one snapped to the end.
    steps = [(t, (x + WIN_W) // 40) for t, x in pos if (x + WIN_W) % 40 == 0 and x < FPO]
    if end is not None:
        steps.append((end, -(-(FPO + WIN_W) // 40)))
    return end, schedule_ratio(steps, SLIDE_TICK)


def lid_drop(probe, after):
    """Frames of the lid (237 pixels wide, moving 4 down a tick) after `after`."""
    lid = [f for f in probe.frames(start=after)
           if 236 <= f[3] - f[1] <= 242 and 40 <= f[4] - f[2] <= 62]
    if len(lid) < 2:
        return None, 0, None
    # The lid's top runs from -14 (window 25) to 122 (window 161): its bottom edge gives the
    # tick.
    pts = [(f[0], (f[4] - 39) // 4) for f in lid]
    return schedule_ratio(pts, LID_TICK), len(lid), (lid[0][0], lid[-1][0])


def peg_slide(probe, release, until):
    """The frames of one slide until `until`. A step repaints the peg's old and new places
    only, 25 ms apart; the first frame that covers more is the repaint after the peg has
    landed (the peg on the board, back in the palette, the arrows), which after a row's last
    peg comes only once the row's sync sound has been heard. Returns the schedule ratio of the
    steps, the time from the landing (the last step) to that repaint's first frame, the time
    from its first to its last frame and the damaged area of a step."""
    f = probe.frames(start=release, end=until)
    steps = []
    for fr in f:
        if fr[3] - fr[1] > STEP_BOX or fr[4] - fr[2] > STEP_BOX:
            break
        if steps and fr[0] - steps[-1][0] > 2.5 * PEG_STEP:
            break
        steps.append(fr)
    rest = f[len(steps):]
    ratio = schedule_ratio([(fr[0], i) for i, fr in enumerate(steps)], PEG_STEP)
    landed = rest[0][0] - steps[-1][0] if steps and rest else None
    repaint = rest[-1][0] - rest[0][0] if rest else None
    area = statistics.median(fr[5] for fr in steps) if steps else None
    return ratio, landed, repaint, area


def run_program(args, server):
    # Without a sound server one row is enough: it gives the baseline for the sync sounds.
    rows = args.rows if server else 1
    d, env = sandbox(server)
    p = Probe(args.xprobe, [args.program], env)
    r = {}
    try:
        p.find_main()
        p.wait_event(lambda e: e[1] == "pos" and e[2] == p.main and int(e[3]) == FPO, 10)
        time.sleep(0.3)
        r.update(start_figures(p))
        r["end"], r["slide_in"] = slide_in(p)
        time.sleep(0.7)
        r["rss"] = status(p.pid, "VmHWM") / 1024
        r["so"] = shared_objects(p.pid)
        r["threads"] = status(p.pid, "Threads")
        # Idle means nothing plays: a window begins once the sounds so far have been played
        # out, however late the sound server started them.
        r["played_out"] = {}
        if server:
            r["played_out"]["settings"] = played_out(server, p.pid)
        r["idle"] = {"settings": idle(p.pid, args.idle, server and server.pid)}
        if server:
            r["idle"]["beside"] = idle_beside_another_stream(server, p.pid, beside(args))

        t = p.click(*WEITER)
        # The button's own repaint on release comes first.
        r["hold_tst_weiter"] = first_frame_after(p, t, outside=(224, 809, 116, 36))
        settle(p, t)
        sampler = Sampler(p, p.pid)
        t = p.key("s")
        r["hold_tst_start"] = first_frame_after(p, t)
        time.sleep(1.2)
        sampler.stop()
        r["lid"], lid_frames, lid_span = lid_drop(p, t)
        # From one tick before the first move to the last one.
        r["lid_gui_wakeups"] = (sampler.between(lid_span[0] - LID_TICK, lid_span[1] + 1)
                                if lid_span else None)
        r["lid_frames"] = lid_frames
        settle(p, t)
        time.sleep(0.5)
        if server:
            r["played_out"]["board"] = played_out(server, p.pid)
        r["idle"]["board"] = idle(p.pid, args.idle, server and server.pid)

        p.key("a")
        time.sleep(1.0)
        if server:
            r["played_out"]["question"] = played_out(server, p.pid)
        r["idle"]["question"] = idle(p.pid, args.idle, server and server.pid)
        t = p.key("j")
        r["hold_tst_answer"] = first_frame_after(p, t)
        settle(p, t)
        time.sleep(0.3)

        # A scripted game: the same four pegs in every row, until the rows run out.
        cpu0, t0 = cpu_ms(p.pid), p.key("n")
        time.sleep(0.9)  # the pause before the lid drop and the drop
        settle(p, t0, quiet_ms=150)
        slides, landed, repaints, areas = [], [], [], []
        for row in range(rows):
            for i, peg in enumerate(PEGS):
                t = p.click(*peg)
                settle(p, t, quiet_ms=120 if i < 3 else 200)
                ratio, after, repaint, area = peg_slide(p, t, p.now())
                slides.append(ratio)
                areas.append(area)
                if i == 3:
                    landed.append(after)
                    repaints.append(repaint)
        time.sleep(1.0)
        r["game_cpu"] = 100.0 * (cpu_ms(p.pid) - cpu0) / (p.now() - t0)
        r["peg"] = median([s for s in slides if s])
        r["peg_area"] = median([a for a in areas if a])
        # After a row's last peg: from its landing to the first frame after blub, and that
        # repaint from its first to its last frame.
        r["hold_blub_row"] = median(landed)
        r["blub_repaint"] = median(repaints)
        r["rss_after_game"] = status(p.pid, "VmHWM") / 1024

        t = p.key("Escape")
        if rows < 12:  # the game still runs: confirm the question
            time.sleep(0.5)
            p.key("j")
        p.wait_event(lambda e: e[1] == "exit", 10)
        pos = [(tt, x) for tt, x in p.positions(start=t) if x < FPO and (FPO - x) % 40 == 0
               and x > -WIN_W + 60]
        r["slide_out"] = schedule_ratio([(tt, (FPO - x) // 40) for tt, x in pos], SLIDE_TICK)
        return r
    finally:
        p.stop()
        shutil.rmtree(d, ignore_errors=True)


# --- start-up trace --------------------------------------------------------------------------


def trace_start(args, program, server):
    """What the process reads, opens and connects to before its first frame (strace)."""
    d, env = sandbox(server)
    log = f"{d}/strace"
    p = Probe(args.xprobe, ["strace", "-f", "-qq", "-ttt", "-e",
                            "trace=openat,open,connect,read,pread64", "-o", log, program], env)
    try:
        p.find_main(any_owner=True)
        p.wait_event(lambda e: e[1] == "damage" and e[2] == p.main, 20)
        time.sleep(1.0)
        clock = float(next(e for e in p.snapshot() if e[1] == "clock")[2])
        first = start_figures(p)["frame"]
    finally:
        p.stop()
    limit = clock + first / 1e3
    opened = failed = connects = read = 0
    with open(log) as f:
        for line in f:
            parts = line.split(None, 2)
            if len(parts) < 3 or "resumed" in parts[2] and "=" not in parts[2]:
                continue
            try:
                ts = float(parts[1])
            except ValueError:
                continue
            if ts > limit:
                break
            call = parts[2]
            res = call.rsplit("=", 1)[-1].split()[0] if "=" in call else ""
            ok = res.lstrip("-").isdigit() and not res.startswith("-")
            name = call.split("(", 1)[0]
            if "<..." in call:
                name = call.split("<...", 1)[1].split()[0]
            if name in ("openat", "open"):
                opened += 1
                failed += 0 if ok else 1
            elif name == "connect":
                connects += 1
            elif name in ("read", "pread64") and ok:
                read += int(res)
    shutil.rmtree(d, ignore_errors=True)
    return {"opens": opened, "failed_opens": failed, "connects": connects, "read_kib": read / 1024}


# --- report ----------------------------------------------------------------------------------


def median(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None


def spread(xs, fmt):
    xs = [x for x in xs if x is not None]
    if not xs:
        return "-"
    return "/".join(fmt.format(v) for v in (min(xs), statistics.median(xs), max(xs)))


def ratio(a, b):
    if a is None or b is None:
        return "-"
    if b == 0:
        return "-" if a == 0 else "inf"
    return f"{a / b:.2f}x"


def run_path(program):
    """The run path entries of an executable (RUNPATH or RPATH), as readelf shows them."""
    out = subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "(RUNPATH)" in line or "(RPATH)" in line:
            return line.rsplit("[", 1)[1].rstrip("]").split(":")
    return []


def sound_lengths(folder):
    out = {}
    for name in SYNC_SOUNDS:
        with wave.open(os.path.join(folder, name + ".wav")) as w:
            out[name] = 1e3 * w.getnframes() / w.getframerate()
    return out


# One device buffer: the sound player asks for 512 frames at 44100 Hz.
DEVICE_BUFFER_MS = 512 / 44100 * 1e3


# The sync sounds' holds: each figure's key and its sound.
HOLDS = (("hold_tst_weiter", "tst"), ("hold_tst_start", "tst"), ("hold_tst_answer", "tst"),
         ("hold_blub_row", "blub"))


def holds(res):
    """(key, sound, hold) for each hold: the median with a sound server less the median
    without, None where either is missing."""
    out = []
    for key, name in HOLDS:
        hs = median([r[key] for r in res["server"]["prog"]])
        hn = median([r[key] for r in res["none"]["prog"]])
        out.append((key, name, hs - hn if hs is not None and hn is not None else None))
    return out


def reaches(args, res, starts, lengths):
    """Each goal against the medians of this run (with a sound server unless said)."""
    ref, prog = res["server"]["ref"], res["server"]["prog"]
    rows = []

    def goal(what, value, limit, ok, fmt="{:.2f}"):
        shown = "-" if value is None else fmt.format(value)
        rows.append((what, shown, limit, "-" if value is None else ("met" if ok else "MISSED")))

    for screen in ("settings", "board", "question"):
        ps = [r["idle"][screen] for r in prog]
        rs = [r["idle"]["settings"] for r in ref]
        wake, cpu = median([x["wake"] for x in ps]), median([x["cpu"] for x in ps])
        goal(f"idle {screen}: our wake-ups/s", wake, "0", wake is not None and wake < 0.1,
             "{:.1f}")
        goal(f"idle {screen}: our CPU (%)", cpu, "<= 0.05", cpu is not None and cpu <= 0.05)
        srv = median([x["srv_wake"] for x in ps])
        floor = median([x["srv_wake"] for x in rs]) or 0.0
        goal(f"idle {screen}: sound server wake-ups/s", srv, f"<= reference ({floor:.1f}) + 1",
             srv is not None and srv <= floor + 1.0, "{:.1f}")
        none = median([r["idle"][screen]["wake"] for r in res["none"]["prog"]])
        goal(f"idle {screen}, no sound server: our wake-ups/s", none, "0",
             none is not None and none < 0.1, "{:.1f}")
    srv = median([r["idle"]["beside"]["srv_wake"] for r in prog])
    floor = median([r["idle"]["beside"]["srv_wake"] for r in ref])
    goal("idle settings, another program playing: sound server wake-ups/s", srv,
         f"<= reference ({floor:.1f}) + 1" if floor is not None else "-",
         srv is not None and floor is not None and srv <= floor + 1.0, "{:.1f}")
    frame = ratio_of(median([r["frame"] for r in starts["server"]["prog"]]),
                     median([r["frame"] for r in starts["server"]["ref"]]))
    goal("start to first painted frame (x reference)", frame, "<= 1.10",
         frame is not None and frame <= 1.10)
    rss = ratio_of(median([r["rss"] for r in prog]), median([r["rss"] for r in ref]))
    goal("peak RSS (x reference)", rss, "<= 1.20", rss is not None and rss <= 1.20)
    bad = [e for e in run_path(args.program) if not e.startswith("/")]
    goal(f"empty or relative run path entries ({os.path.basename(args.program)})", len(bad), "0",
         not bad, "{:.0f}")
    for key, name, hold in holds(res):
        limit = lengths[name] + DEVICE_BUFFER_MS
        goal(f"hold of {name} ({key}) (ms)", hold, f"<= {limit:.1f}",
             hold is not None and hold <= limit, "{:.1f}")
    wake = median([r["lid_gui_wakeups"] for r in prog])
    frames = median([r["lid_frames"] for r in prog]) or 0
    goal("lid drop: GUI wake-ups", wake, f"<= 34 ticks + {frames:.0f} repaints",
         wake is not None and wake <= LID_TICKS + frames, "{:.0f}")
    for key, what in (("slide_in", "slide-in"), ("lid", "lid drop"), ("peg", "peg slide"),
                      ("slide_out", "slide-out")):
        for mode in ("server", "none"):
            v = median([r[key] for r in res[mode]["prog"]])
            goal(f"{what} ({'with' if mode == 'server' else 'without'} a server) / schedule", v,
                 "0.98 .. 1.02", v is not None and abs(v - 1) <= 0.02, "{:.3f}")
    game = median([r["game_cpu"] for r in prog])
    goal(f"scripted game of {args.rows} rows: CPU over wall time (%)", game, "<= 3",
         game is not None and game <= 3.0)

    print()
    print("== goals (medians of this run; with a sound server unless said)")
    row = "{:<56} {:>10} {:>28} {:>7}"
    print(row.format("figure", "measured", "goal", ""))
    for r in rows:
        print(row.format(*r))
    missed = sum(1 for r in rows if r[3] == "MISSED")
    print(f"{len(rows) - missed} of {len(rows)} goals met")


def print_floors(res, starts, floor, floor_starts, keys):
    """The reference, its builds with the first screen's content, and the program, each as a
    ratio to the reference."""
    titles = {"text": "+ texts", "sound": "+ texts, sound"}
    for mode, title in (("server", "with a sound server"), ("none", "without a sound server"),
                        ("bus", "with a sound server and a session bus")):
        print()
        print(f"== the floor for the first screen's content, {title} (medians; x reference)")
        cols = ["reference"] + [titles[k] for k in keys] + ["program"]
        row = "{:<34}" + " {:>16}" * len(cols)
        print(row.format("figure", *cols))

        def line(what, ref, others, fmt):
            r = median(ref)
            cells = [fmt.format(r) if r is not None else "-"]
            for xs in others:
                m = median(xs)
                cells.append("-" if m is None else f"{fmt.format(m)} ({ratio(m, r)})")
            print(row.format(what, *cells))
        for key, what in (("map", "start to first map (ms)"),
                          ("frame", "start to first painted frame (ms)")):
            line(what, [r[key] for r in starts[mode]["ref"]],
                 [[r[key] for r in floor_starts[mode][k]] for k in keys] +
                 [[r[key] for r in starts[mode]["prog"]]], "{:.1f}")
        # The program against the fullest floor: its goals.
        top = keys[-1]
        frame = ratio_of(median([r["frame"] for r in starts[mode]["prog"]]),
                         median([r["frame"] for r in floor_starts[mode][top]]))
        goals = [f"first painted frame {frame:.3f}x (goal <= 1.05)" if frame else ""]
        if mode in res:  # not only starts alone
            line("peak RSS (MiB)", [r["rss"] for r in res[mode]["ref"]],
                 [[r["rss"] for r in floor[mode][k]] for k in keys] +
                 [[r["rss"] for r in res[mode]["prog"]]], "{:.1f}")
            line("shared objects", [r["so"] for r in res[mode]["ref"]],
                 [[r["so"] for r in floor[mode][k]] for k in keys] +
                 [[r["so"] for r in res[mode]["prog"]]], "{:.0f}")
            rss = ratio_of(median([r["rss"] for r in res[mode]["prog"]]),
                           median([r["rss"] for r in floor[mode][top]]))
            if rss:
                goals.append(f"peak RSS {rss:.3f}x (goal <= "
                             f"{1.05 if mode == 'server' else 1.10:.2f})")
        print(f"  program / {titles[top]}: " + ", ".join(g for g in goals if g))


def print_others(res, starts, others):
    """The other games found, beside the program (with a sound server, no session bus)."""
    print()
    if not others:
        print("== other programs: none of " + ", ".join(OTHERS) + " is installed")
        return
    print("== other programs, the same probe (medians; with a sound server, no session bus)")
    row = "{:<14} {:>7} {:>16} {:>22} {:>10} {:>15} {:>8}"
    print(row.format("program", "starts", "first map (ms)", "first painted frame (ms)",
                     "peak RSS", "shared objects", "threads"))

    def line(name, n, maps, frames, rss, so, threads):
        cells = [median(maps), median(frames), median(rss), median(so), median(threads)]
        fmts = ["{:.1f}", "{:.1f}", "{:.1f} MiB", "{:.0f}", "{:.0f}"]
        print(row.format(name, n, *["-" if c is None else f.format(c) for c, f in zip(cells, fmts)]))
    prog = res["server"]["prog"]
    line("Quorvex", len(starts["server"]["prog"]), [r["map"] for r in starts["server"]["prog"]],
         [r["frame"] for r in starts["server"]["prog"]], [r["rss"] for r in prog],
         [r["so"] for r in prog], [r["threads"] for r in prog])
    for name, runs in others.items():
        ok = [r for r in runs if r]
        line(name, f"{len(ok)}/{len(runs)}", [r["map"] for r in ok], [r["frame"] for r in ok],
             [r["rss"] for r in ok], [r["so"] for r in ok], [r["threads"] for r in ok])


def ratio_of(a, b):
    return a / b if a is not None and b else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--reference", required=True)
    ap.add_argument("--xprobe", required=True)
    ap.add_argument("--sounds", required=True)
    ap.add_argument("--runs", type=int, default=6)
    ap.add_argument("--idle", type=float, default=20.0)
    ap.add_argument("--rows", type=int, default=12)
    ap.add_argument("--starts", type=int, default=24,
                    help="interleaved starts alone, beside those of the runs")
    ap.add_argument("--floor-text", help="the reference with the first screen's texts")
    ap.add_argument("--floor-sound", help="the same, with a sound after the first frame")
    ap.add_argument("--trace", action="store_true")
    ap.add_argument("--label", default="")
    ap.add_argument("--dump", help="a folder to write each run's events into")
    ap.add_argument("--check", action="store_true", help="fail unless every figure was seen")
    ap.add_argument("--others", action="store_true",
                    help="also start " + ", ".join(OTHERS) + " where installed")
    args = ap.parse_args()
    global DUMP
    DUMP = args.dump

    began = time.monotonic()
    server = SoundServer()
    res = {"server": {"ref": [], "prog": []}, "none": {"ref": [], "prog": []}}
    # The start figures of every start: those of the runs and those of the starts alone.
    starts = {mode: {"ref": [], "prog": []} for mode in res}
    floors = [(key, path) for key, path in (("text", args.floor_text),
                                            ("sound", args.floor_sound)) if path]
    floor = {mode: {key: [] for key, _ in floors} for mode in res}
    floor_starts = {mode: {key: [] for key, _ in floors} for mode in res}
    try:
        for i in range(args.runs):
            for mode in ("server", "none"):
                srv = server if mode == "server" else None
                res[mode]["ref"].append(run_reference(args, srv))
                res[mode]["prog"].append(run_program(args, srv))
                for key, path in floors:
                    floor[mode][key].append(run_floor(args, path, srv))
            print(f"  run {i + 1}/{args.runs} done ({time.monotonic() - began:.0f} s)",
                  flush=True)
        # With a sound server and a session bus, as in a desktop session: starts alone only,
        # as many as the other two modes have starts in all.
        bus = SessionBus()
        starts["bus"] = {"ref": [], "prog": []}
        floor_starts["bus"] = {key: [] for key, _ in floors}
        for i in range(args.starts + args.runs):
            for mode in ("server", "none", "bus") if i < args.starts else ("bus",):
                srv = None if mode == "none" else server
                on = bus if mode == "bus" else None
                starts[mode]["ref"].append(run_start(args, args.reference, srv, bus=on))
                starts[mode]["prog"].append(run_start(args, args.program, srv, bus=on))
                for key, path in floors:
                    floor_starts[mode][key].append(run_start(args, path, srv, bus=on))
        bus.stop()
        alone = f"{args.starts} start" + ("s" if args.starts != 1 else "")
        print(f"  {alone} alone done ({time.monotonic() - began:.0f} s)", flush=True)
        others = {}
        if args.others:
            for i in range(max(2, args.runs)):
                for name, path in other_programs():
                    others.setdefault(name, []).append(run_other(args, path, server))
            if others:
                print(f"  other programs done ({time.monotonic() - began:.0f} s)", flush=True)
        for mode in res:
            for who in ("ref", "prog"):
                starts[mode][who] += [{"map": r["map"], "frame": r["frame"]}
                                      for r in res[mode][who]]
            for key, _ in floors:
                floor_starts[mode][key] += [{"map": r["map"], "frame": r["frame"]}
                                            for r in floor[mode][key]]
        traces = None
        if args.trace:
            traces = {"ref": trace_start(args, args.reference, server),
                      "prog": trace_start(args, args.program, server)}
    finally:
        server.stop()

    lengths = sound_lengths(args.sounds)
    print()
    print(f"Quorvex benchmark {args.label}: {args.runs} interleaved runs each, idle windows of "
          f"{args.idle:g} s, {args.rows} rows, {os.cpu_count()} processors")
    print("min/median/max; ratio = program median / reference median (or / schedule)")
    row = "{:<44} {:>22} {:>22} {:>8}"
    for mode, title in (("server", "with a sound server"), ("none", "without a sound server")):
        ref, prog = res[mode]["ref"], res[mode]["prog"]
        print()
        print(f"== {title}")
        print(row.format("figure", "reference", "program", "ratio"))

        def line(what, rv, pv, fmt="{:.1f}"):
            print(row.format(what, spread(rv, fmt), spread(pv, fmt), ratio(median(pv), median(rv))))
        n = len(starts[mode]["prog"])
        for key, what in (("map", "first map"), ("frame", "first painted frame")):
            line(f"start to {what} (ms; {n} starts)", [r[key] for r in starts[mode]["ref"]],
                 [r[key] for r in starts[mode]["prog"]])
        # The floor for the end of the slide-in: the reference's first frame plus the ticks.
        ticks = -(-(FPO + WIN_W) // 40) * SLIDE_TICK
        line(f"start to end of slide-in (ms; ref: frame+{ticks})",
             [r["end"] + ticks for r in ref], [r["end"] for r in prog])
        line("peak RSS (MiB)", [r["rss"] for r in ref], [r["rss"] for r in prog])
        line("shared objects", [r["so"] for r in ref], [r["so"] for r in prog], "{:.0f}")
        line("threads", [r["threads"] for r in ref], [r["threads"] for r in prog], "{:.0f}")
        for screen in ("settings", "board", "question"):
            rs = [r["idle"]["settings"] for r in ref]
            ps = [r["idle"][screen] for r in prog]
            line(f"idle {screen}: CPU (%)", [x["cpu"] for x in rs], [x["cpu"] for x in ps],
                 "{:.2f}")
            line(f"idle {screen}: wake-ups/s", [x["wake"] for x in rs], [x["wake"] for x in ps])
            line(f"idle {screen}: GUI thread wake-ups/s", [x["gui_wake"] for x in rs],
                 [x["gui_wake"] for x in ps])
            if mode == "server":
                line(f"idle {screen}: waited for sounds to play out (ms)", [],
                     [1e3 * r["played_out"][screen] if r["played_out"][screen] is not None
                      else None for r in prog])
                line(f"idle {screen}: sound server CPU (%)", [x["srv_cpu"] for x in rs],
                     [x["srv_cpu"] for x in ps], "{:.2f}")
                line(f"idle {screen}: sound server wake-ups/s", [x["srv_wake"] for x in rs],
                     [x["srv_wake"] for x in ps])
            if mode == "server" and screen == "settings":
                rb = [r["idle"]["beside"] for r in ref]
                pb = [r["idle"]["beside"] for r in prog]
                line("  another program playing: server CPU (%)",
                     [x["srv_cpu"] for x in rb], [x["srv_cpu"] for x in pb], "{:.2f}")
                line("  another program playing: server wake-ups/s",
                     [x["srv_wake"] for x in rb], [x["srv_wake"] for x in pb])
            busiest = [x["busiest"] for x in ps if x["busiest"]]
            if busiest:
                print(f"    busiest threads ({screen}, one run): {busiest[len(busiest) // 2]}")
        print(row.format("schedule (measured / ticks x interval)", "", "", ""))

        def sched(what, key):
            v = [r[key] for r in prog]
            print(row.format(what, "", spread(v, "{:.3f}"),
                             f"{median(v):.2f}x" if median(v) else "-"))
        sched("  slide-in (10 ms a tick)", "slide_in")
        sched("  lid drop (12 ms a tick, 34 ticks)", "lid")
        sched("  peg slide (25 ms a step)", "peg")
        sched("  slide-out (10 ms a tick)", "slide_out")
        line("lid drop: frames seen (of 34 moves)", [], [r["lid_frames"] for r in prog], "{:.0f}")
        line("lid drop: GUI thread wake-ups (first to last move)", [],
             [r["lid_gui_wakeups"] for r in prog], "{:.0f}")
        line("peg slide: damaged area per step (px)", [], [r["peg_area"] for r in prog],
             "{:.0f}")
        if mode == "server":
            line(f"scripted game of {args.rows} rows: CPU over wall time (%)", [],
                 [r["game_cpu"] for r in prog], "{:.2f}")
        line("input to next frame: Weiter, tst (ms)", [], [r["hold_tst_weiter"] for r in prog])
        line("input to next frame: S, tst (ms)", [], [r["hold_tst_start"] for r in prog])
        line("input to next frame: J, tst (ms)", [], [r["hold_tst_answer"] for r in prog])
        line("row's landing to next frame, blub (ms)", [], [r["hold_blub_row"] for r in prog])
        line("  that repaint, first to last frame (ms)", [], [r["blub_repaint"] for r in prog])
        line("peak RSS after the game (MiB)", [], [r["rss_after_game"] for r in prog])

    if floors:
        print_floors(res, starts, floor, floor_starts, [key for key, _ in floors])
    if args.others:
        print_others(res, starts, others)
    print()
    print("== sync sounds: hold = (input or landing to next frame with a server) - (the same "
          "without)")
    for key, name, hold in holds(res):
        print(row.format(f"hold of {name} ({key}) against its length (ms)",
                         f"{lengths[name]:.1f}", f"{hold:.1f}" if hold is not None else "-",
                         ratio(hold, lengths[name])))
    if traces:
        print()
        print("== before the first frame (strace -f, one run each, with a sound server)")
        print(row.format("figure", "reference", "program", "ratio"))
        for key, what in (("opens", "files opened"), ("failed_opens", "failed opens"),
                          ("connects", "connections"), ("read_kib", "bytes read (KiB)")):
            a, b = traces["ref"][key], traces["prog"][key]
            print(row.format(what, f"{a:.0f}", f"{b:.0f}", ratio(b, a)))
    reaches(args, res, starts, lengths)
    print()
    print(f"(took {time.monotonic() - began:.0f} s)")
    if args.check:
        # Every figure of every run was seen.
        missing = sorted({f"{mode}/{who}/{key}" for mode in res for who in res[mode]
                          for r in res[mode][who] for key, v in r.items() if v is None} |
                         {f"{mode}/{who}/played_out/{screen}" for mode in res
                          for who in res[mode] for r in res[mode][who]
                          for screen, v in r.get("played_out", {}).items() if v is None} |
                         {f"{mode}/floor {key}/{k}" for mode in floor for key in floor[mode]
                          for r in floor[mode][key] for k, v in r.items() if v is None})
        if missing:
            print("missing figures: " + ", ".join(missing))
            raise SystemExit(1)
        print("every figure was measured")


if __name__ == "__main__":
    main()
