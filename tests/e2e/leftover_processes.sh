#!/usr/bin/env bash
# Starts leave no process behind, with a session bus or without one. Each start carries a
# mark in its environment, which whatever it starts inherits, and theirs; the processes of
# this user that carry it are the program's. While the program runs it is the only one, and
# once it has ended there is none. Without any bus (no DBUS_SESSION_BUS_ADDRESS, no socket in
# the runtime folder: ssh with X forwarding, a bare window manager) a dbus-launch stands
# ready on PATH, where the system has none, which leaves a bus running as the real one does;
# the starts end by Esc and by SIGTERM. With a private bus (named by the variable, as the
# runtime folder's socket, or published on the X display as dbus-launch publishes one) the
# program connects to it, and afterwards nothing is left beyond the bus the test started; so
# it does to the accessibility bus a desktop publishes on the root window, without a session
# bus (a program run as root there).
# Usage: leftover_processes.sh PROGRAM XBUSADDRESS
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
prog=$1 xbus=$2
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
mark="QUORVEX_E2E_MARK=${sandbox##*/}"
uid=$(id -u)

mkdir "$sandbox/bin"
cat >"$sandbox/bin/dbus-launch" <<EOF
#!/bin/sh
echo "\$*" >>"$sandbox/dbus-launch.calls"
dbus-daemon --session --fork --address="unix:path=$sandbox/autolaunched-\$\$" </dev/null >/dev/null 2>&1
exit 1
EOF
chmod +x "$sandbox/bin/dbus-launch"
export PATH="$sandbox/bin:$PATH"

# The processes of this user that carry the mark: "pid ppid command", one a line.
marked() {
  local f p
  for f in $(grep -lzxF "$mark" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}; p=${p%/environ}
    [ "$(stat -c %u "/proc/$p" 2>/dev/null)" = "$uid" ] && ps -o pid=,ppid=,args= -p "$p"
  done
}
# True when the program ($app) is found by its mark and is the only process carrying it;
# tells the others otherwise.
alone() {
  local all others
  all=$(marked)
  others=$(echo "$all" | awk -v app="$app" '$1 != app')
  [ -z "$others" ] || { echo "$others" >&2; return 1; }
  echo "$all" | awk -v app="$app" '$1 == app { found = 1 } END { exit !found }'
}
# True when no marked process is left; tells those that are.
none_left() {
  local left
  left=$(marked)
  [ -z "$left" ] || { echo "$left" >&2; return 1; }
}

# Ends what a start left (so that each start is counted alone, and none outlives the test).
clear_left() {
  local p
  for p in $(marked | awk '{ print $1 }'); do kill -9 "$p" 2>/dev/null; done
}
trap 'clear_left; cleanup_sandbox' EXIT

# Starts the program with the mark and the settings given (VAR=value ...) as $app, and waits
# until its main window $win stands still and it has tried the sound device (SDL, which
# connects to the session bus too): it says it stays silent, there being no sound server.
start_marked() {
  env "$mark" QT_LOGGING_RULES=quorvex.sound.info=true "$@" "$prog" 2>"$sandbox/stderr" &
  app=$!; pids+=("$app")
  wait_for 10 one_main_window || { fail "the main window appears"; finish; }
  win=$(main_windows)
  wait_for 10 settled "$win"
  xdotool windowactivate --sync "$win" 2>/dev/null
  wait_for 10 grep -q '^quorvex.sound: no sound for now' "$sandbox/stderr" ||
    fail "the program tries the sound device"
}
# Ends the start by Esc (or by the signal $1) and checks that nothing of it is left.
end_and_count() {
  local what=$1
  if [ "$what" = Esc ]; then
    xdotool key Escape
  else
    kill -"$what" "$app"
  fi
  check "the program ends after $what" wait_for 10 ended
  wait "$app" 2>/dev/null
  check "after $what no process of the program is left" none_left
  sleep 1
  check "nor a second later" none_left
  clear_left
}

# A private session bus at address $1, as a desktop session has one: sets bus_pid.
start_bus() {
  bus_pid=$(dbus-daemon --session --fork --print-pid --address="$1" </dev/null)
  adopt "$bus_pid"
}
stop_bus() { kill "$bus_pid" 2>/dev/null; wait_for 5 eval '! kill -0 "$bus_pid" 2>/dev/null'; }
# True when the program ($app) has a connection on the bus at address $1.
on_bus() {
  local name
  for name in $(dbus-send --bus="$1" --print-reply=literal --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.ListNames | tr -s ' ' '\n' | grep '^:'); do
    [ "$(dbus-send --bus="$1" --print-reply=literal --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" \
        2>/dev/null | awk '{ print $2 }')" = "$app" ] && return 0
  done
  return 1
}
# No process of the bus's own (a service it started for the program) is left.
bus_childless() { [ -z "$(ps -o pid= --ppid "$bus_pid")" ]; }
# One start with the bus at $1 (its pid bus_pid) known to the program by the settings given:
# the program is on it, and after Esc nothing of it is left, on the bus or off it.
start_with_bus() {
  local bus=$1; shift
  start_marked "$@"
  check "the program connects to the bus" wait_for 10 on_bus "$bus"
  check "and runs without a process of its own" alone
  end_and_count Esc
  check "the bus started nothing that is left" bus_childless
}

check "before any start no process carries the mark" none_left

echo "# without a session bus"
# The third with the variable set but empty, which libdbus takes for unset.
for i in 1 2 3; do
  if [ "$i" -eq 3 ]; then start_marked DBUS_SESSION_BUS_ADDRESS=; else start_marked; fi
  check "start $i runs without a process of its own" alone
  end_and_count Esc
done
start_marked
end_and_count TERM

echo "# with a session bus named by DBUS_SESSION_BUS_ADDRESS"
bus="unix:path=$sandbox/session-bus"
start_bus "$bus"
start_with_bus "$bus" DBUS_SESSION_BUS_ADDRESS="$bus"

echo "# with the runtime folder's socket, the variable unset"
stop_bus
bus="unix:path=$XDG_RUNTIME_DIR/bus"
start_bus "$bus"
start_with_bus "$bus"

echo "# with a bus that dbus-launch published on the X display, no other"
stop_bus
rm -f "$XDG_RUNTIME_DIR/bus"
bus="unix:path=$sandbox/display-bus"
start_bus "$bus"
machine=$(cat /var/lib/dbus/machine-id 2>/dev/null || cat /etc/machine-id)
"$xbus" "_DBUS_SESSION_BUS_SELECTION_$(id -un)_$machine" "$bus" >"$sandbox/xbus.out" &
xbus_pid=$!; pids+=("$xbus_pid")
check "the bus is published" wait_for 5 grep -q ready "$sandbox/xbus.out"
start_with_bus "$bus"
stop_bus
kill "$xbus_pid"; wait "$xbus_pid" 2>/dev/null

echo "# without a session bus, the desktop's accessibility bus on the root window (as for root)"
bus="unix:path=$sandbox/accessibility-bus"
start_bus "$bus"
xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$bus"
start_with_bus "$bus"
xprop -root -remove AT_SPI_BUS
stop_bus
check "no start ran dbus-launch" [ ! -e "$sandbox/dbus-launch.calls" ]
finish
