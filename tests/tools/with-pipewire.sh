#!/usr/bin/env bash
# Runs a command with a private PipeWire (pipewire, wireplumber and its PulseAudio server
# pipewire-pulse, on a private session bus) whose only output is a null sink "spk" (record
# what it plays from "spk.monitor"), and stops them afterwards, also when the command fails.
# Clients reach it through PULSE_SERVER as they reach a PulseAudio server. Works as root, in a
# container without a systemd user session or logind, and on machines without any sound
# device: the sink runs on PipeWire's own clock.
# Usage: with-pipewire.sh -- command...
#   The command finds WITH_PULSE_PID (pipewire-pulse: the server its clients talk to, for
#   kill -STOP / -CONT) and WITH_PIPEWIRE=1.
set -u
[ "${1:-}" = "--" ] && shift

work=$(mktemp -d)
pids=()
cleanup() {
  local i
  [ -n "${WITH_PULSE_PID:-}" ] && kill -CONT "$WITH_PULSE_PID" 2>/dev/null
  # The session manager and the PulseAudio server before PipeWire, the bus last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "with-pipewire: $1" >&2
  local log
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "--- ${log##*/}" >&2; tail -n 30 "$log" >&2; }
  done
  exit 1
}

# Everything the servers and their clients keep goes below $work: the sockets, the bus, the
# configuration, WirePlumber's state. No server of the user's session is reached.
mkdir -m 700 "$work/run" "$work/home"
export XDG_RUNTIME_DIR="$work/run"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config"
export XDG_STATE_HOME="$work/home/.local/state"
export PULSE_SERVER="unix:$work/run/pulse/native"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus"
unset PULSE_SINK PULSE_SOURCE PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=pulseaudio
# No coloured, timestamped noise in the logs; warnings and errors only.
export PIPEWIRE_LOG_SYSTEMD=false PIPEWIRE_DEBUG=2 WIREPLUMBER_DEBUG=2

# The null sink "spk", mono, the session's default sink. Its monitor is offered as the source
# "spk.monitor" by pipewire-pulse.
mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/10-spk.conf" <<'EOF'
context.objects = [
  { factory = adapter
    args = {
      factory.name     = support.null-audio-sink
      node.name        = "spk"
      node.description = "spk"
      media.class      = Audio/Sink
      object.linger    = true
      audio.position   = [ MONO ]
      priority.driver  = 1000
      priority.session = 1000
    }
  }
]
EOF

waitfor() {  # waitfor PID WHAT TEST...: until TEST holds, while PID lives (10 s at most)
  local pid=$1 what=$2 i
  shift 2
  for i in $(seq 200); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "$what ended"
    sleep 0.05
  done
  "$@" || fail "$what did not start"
}

dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
  >"$work/dbus.log" 2>&1 &
pids+=($!)
waitfor $! "the session bus" test -S "$work/run/bus"

pipewire >"$work/pipewire.log" 2>&1 &
pids+=($!)
waitfor $! pipewire test -S "$work/run/pipewire-0"

wireplumber >"$work/wireplumber.log" 2>&1 &
pids+=($!)
wireplumber=$!

pipewire-pulse >"$work/pipewire-pulse.log" 2>&1 &
pids+=($!)
pulse=$!
answers() { pactl info >/dev/null 2>&1; }
waitfor $pulse pipewire-pulse answers
# WirePlumber has made "spk" the default sink once pipewire-pulse says so.
default_spk() { pactl info 2>/dev/null | grep -q '^Default Sink: spk$'; }
waitfor $wireplumber "wireplumber (the default sink spk)" default_spk

# The sink runs (on the graph's clock) while a stream plays or records; the monitor must
# deliver once recorded from.
got=$(timeout 5 parec -d spk.monitor --raw --latency-msec=5 2>/dev/null | head -c 64 | wc -c)
[ "$got" -gt 0 ] || fail "nothing recorded from spk.monitor"

export WITH_PULSE_PID=$pulse WITH_PIPEWIRE=1
"$@"
