#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only output is a null sink "spk"
# (record what it plays from "spk.monitor"), and stops the server afterwards, also when the
# command fails. Works as root (pulseaudio warns) and on machines without any sound device.
#   The command may end the server and start a new one in its place, with the null sink: the
#   command line in WITH_PULSE_RESTART does so (it returns once the new server plays, and puts
#   the new server's process id in the file WITH_PULSE_PID_FILE).
# Usage: with-pulse.sh [--slow-sink | --deep-sink] -- command...
#   --slow-sink: the sink "spk" plays into a device that can be stopped for a while, like one
#   that is slow to start: a pipe read in real time by paced-reader.py, whose process id is in
#   WITH_PULSE_DEVICE_PID (kill -STOP it, and a sound started meanwhile is heard once it goes
#   on; the server answers all along).
#   --deep-sink: the same, but the pipe holds 256 KiB (1.5 s), as a sound card's buffer does
#   on PulseAudio (up to 2 s) while no stream asks for less: the sink's latency stays about
#   that long, and it cannot take back what it has passed on.
set -u
slow=0 pipe=4096
[ "${1:-}" = "--slow-sink" ] && { slow=1; shift; }
[ "${1:-}" = "--deep-sink" ] && { slow=1 pipe=262144; shift; }
[ "${1:-}" = "--" ] && shift

# serve: starts the server (and the silence that keeps the null sink's latency short) as
# $server and $quiet, and returns once it plays; ends the script when it does not.
serve() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --realtime=no --high-priority=no --log-target=stderr \
    --load="$sink" \
    --load="module-native-protocol-unix auth-anonymous=1" >>"$work/pulse.log" 2>&1 &
  server=$!
  for _ in $(seq 200); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  if ! pactl info >/dev/null 2>&1; then
    echo "with-pulse: pulseaudio did not start" >&2; cat "$work/pulse.log" >&2; exit 1
  fi
  [ "$slow" = 0 ] || return 0

  # The null sink idles with a long latency; a silent stream asking for 20 ms keeps it short,
  # so a sound starts within a few tens of milliseconds.
  pacat --playback --latency-msec=20 --format=s16le --rate=44100 --channels=1 \
    --client-name=with-pulse --stream-name=silence /dev/zero >"$work/silence.log" 2>&1 &
  quiet=$!
  # A fresh null sink first sleeps through its idle latency (up to 2 s) before it follows the
  # short one; wait until its monitor delivers, so the command finds it running. (The pipe
  # sink plays only while a stream does.)
  parec -d spk.monitor --raw --latency-msec=5 >"$work/probe" 2>/dev/null &
  probe=$!
  for _ in $(seq 100); do
    [ -s "$work/probe" ] && break
    sleep 0.05
  done
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  if [ ! -s "$work/probe" ]; then
    echo "with-pulse: the null sink does not run" >&2; cat "$work/pulse.log" >&2; exit 1
  fi
  rm -f "$work/probe"
}

# A new server in place of one the command ended (see WITH_PULSE_RESTART); what it starts is
# ended with the first server's script.
if [ "${1:-}" = "--restart" ]; then
  work=$WITH_PULSE_WORK sink="module-null-sink sink_name=spk"
  serve
  echo "$server $quiet" >>"$work/restarted"
  echo "$server" >"$WITH_PULSE_PID_FILE"
  exit 0
fi

work=$(mktemp -d)
cleanup() {
  [ -f "$work/restarted" ] && kill $(cat "$work/restarted") 2>/dev/null
  [ -n "${server:-}" ] && kill -CONT "$server" 2>/dev/null
  [ -n "${quiet:-}" ] && kill "$quiet" 2>/dev/null
  [ -n "${device:-}" ] && kill -CONT "$device" 2>/dev/null && kill "$device" 2>/dev/null
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Everything the server and its clients keep goes below $work: the socket, the cookie, the
# configuration. No server of the user's session is reached.
mkdir -m 700 "$work/run" "$work/home"
export XDG_RUNTIME_DIR="$work/run"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config"
export PULSE_SERVER="unix:$work/run/pulse/native"
unset PULSE_SINK PULSE_SOURCE
export SDL_AUDIODRIVER=pulseaudio

sink="module-null-sink sink_name=spk"
if [ "$slow" = 1 ]; then
  mkfifo "$work/device"
  python3 "$(dirname "$0")/paced-reader.py" "$work/device" "$pipe" & device=$!
  for _ in $(seq 100); do  # the device is ready once it has the pipe open
    [ -n "$(find "/proc/$device/fd" -lname "$work/device" 2>/dev/null)" ] && break
    sleep 0.05
  done
  export WITH_PULSE_DEVICE_PID=$device
  sink="module-pipe-sink sink_name=spk file=$work/device"
fi
serve

# For tests that stop the server and let it go on (kill -STOP / -CONT).
export WITH_PULSE_PID=$server
export WITH_PULSE_WORK=$work WITH_PULSE_PID_FILE=$work/pid
export WITH_PULSE_RESTART="$0 --restart"
"$@"
