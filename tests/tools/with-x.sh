#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb) with a window manager (openbox) and stops
# both afterwards, also when the command fails.
# Usage: with-x.sh [-s WxH[xD]] [--wm NAME] -- command...
#   --wm: the window manager, one of openbox (the default), xfwm4, metacity, marco, icewm,
#   fluxbox, mutter (GNOME's, on X), kwin_x11 (KDE's, on X) and mutter_wayland (GNOME's as a
#   Wayland compositor: the X server is then the XWayland server it starts, not Xvfb, and the
#   screen is a virtual monitor of WxH at 24 bits). WITH_X_WM tells the command which one runs,
#   WITH_X_WM_PID its process, and WITH_X_PICTURES where a picture of a window is to be taken:
#   "root" (of the screen), or "window" (of the window's own) under mutter, where the screen
#   is what its compositor last painted (on Xvfb, seen lagging seconds behind a busy machine's
#   windows) and a rootless XWayland server gives no picture of its root window at all.
set -u
size=1280x1024 wmname=openbox
while [ $# -gt 0 ]; do
  case "$1" in
    -s) size=$2; shift 2 ;;
    --wm) wmname=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

# Each as its desktop starts it, without session management or compositing (mutter always
# composites); those that read their settings over D-Bus get a private session bus, and every
# one a home of its own (its logs and caches go with the rest here, not into the user's home).
# GNOME's and KDE's keep their sockets in a runtime folder, here one of their own. A Wayland
# compositor starts the X server itself, and in it a command that writes the display and its
# authority file into the file named by $report and stays while the compositor runs.
wayland=0 runtime=0 pictures=root
case $wmname in
  openbox) wmcmd=(openbox --sm-disable) ;;
  xfwm4) wmcmd=(dbus-run-session xfwm4 --compositor=off --sm-client-disable) ;;
  metacity) wmcmd=(dbus-run-session metacity --replace --sm-disable) ;;
  marco) wmcmd=(dbus-run-session marco --replace --sm-disable --no-composite) ;;
  icewm) wmcmd=(icewm) ;;
  fluxbox) wmcmd=(fluxbox) ;;
  mutter) runtime=1 pictures=window wmcmd=(dbus-run-session mutter --x11 --replace --sm-disable) ;;
  kwin_x11) runtime=1 wmcmd=(env KWIN_COMPOSE=N dbus-run-session kwin_x11 --replace) ;;
  mutter_wayland)
    wayland=1 runtime=1 pictures=window
    case $size in
      *x*x*) [ "${size##*x}" = 24 ] || { echo "with-x: $wmname shows 24 bits only" >&2; exit 2; } ;;
    esac
    read -r width height _ <<<"${size//x/ }"
    wmcmd=(dbus-run-session mutter --wayland --headless --virtual-monitor "${width}x$height"
           --sm-disable -- sh -c 'echo "$DISPLAY $XAUTHORITY" >"$report"; exec sleep infinity') ;;
  *) echo "with-x: no such window manager: $wmname" >&2; exit 2 ;;
esac
# The program's name, as its process has it.
wmprog=${wmname%_wayland}

work=$(mktemp -d)
cleanup() {
  # A Wayland compositor removes its X server's lock files when it ends that server itself: it
  # goes first (within two seconds), before the rest of its session.
  if [ "$wayland" = 1 ] && [ -n "${WITH_X_WM_PID:-}" ]; then
    kill "$WITH_X_WM_PID" 2>/dev/null
    for _ in $(seq 40); do kill -0 "$WITH_X_WM_PID" 2>/dev/null || break; sleep 0.05; done
  fi
  [ -n "${wm:-}" ] && kill -- "-$wm" 2>/dev/null  # its session bus with it
  [ -n "${xs:-}" ] && kill "$xs" 2>/dev/null
  # A window manager may hang on its way out when the X server goes at the same time (fluxbox
  # does now and then, ignoring TERM): after two seconds it is killed.
  if [ -n "${wm:-}" ]; then
    for _ in $(seq 40); do kill -0 "$wm" 2>/dev/null || break; sleep 0.05; done
    kill -KILL -- "-$wm" 2>/dev/null
  fi
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir "$work/wm-home"
if [ "$runtime" = 1 ]; then
  mkdir -m 700 "$work/wm-run"
  wmcmd=(env XDG_RUNTIME_DIR="$work/wm-run" "${wmcmd[@]}")
fi
if [ "$wayland" = 0 ]; then
  # Xvfb picks a free display itself and reports it on the pipe.
  exec 3>"$work/display"
  # A size may carry its depth (WxHxD); 24 bits unless it does.
  case $size in *x*x*) ;; *) size=${size}x24 ;; esac
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xs=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  exec 3>&-
  num=$(tr -dc 0-9 <"$work/display")
  if [ -z "$num" ]; then
    echo "with-x: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1
  fi
  export DISPLAY=":$num"
else
  HOME="$work/wm-home" XDG_CONFIG_HOME="$work/wm-home/.config" XDG_CACHE_HOME="$work/wm-home/.cache" \
    report="$work/display" setsid env -u DISPLAY -u WAYLAND_DISPLAY "${wmcmd[@]}" >"$work/wm.log" 2>&1 &
  wm=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  read -r DISPLAY XAUTHORITY _ <"$work/display"
  if [ -z "${DISPLAY:-}" ]; then
    echo "with-x: $wmname did not start its X server" >&2; cat "$work/wm.log" >&2; exit 1
  fi
  export DISPLAY XAUTHORITY
fi
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# The tests compare window names in UTF-8 (bash's $'\u...' and xprop's output follow the
# locale); a machine without a locale set runs in plain ASCII, so fall back to C.UTF-8.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

if [ "$wayland" = 0 ]; then
  HOME="$work/wm-home" XDG_CONFIG_HOME="$work/wm-home/.config" XDG_CACHE_HOME="$work/wm-home/.cache" setsid "${wmcmd[@]}" >"$work/wm.log" 2>&1 &
  wm=$!
fi
export WITH_X_WM=$wmname WITH_X_PICTURES=$pictures
# Wait until the window manager has taken over the root window.
for _ in $(seq 400); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "with-x: $wmname did not start" >&2; cat "$work/wm.log" >&2; exit 1
fi
# The window manager's process: the one of its name in the session it was started in.
WITH_X_WM_PID=$(ps -o pid=,comm= -s "$wm" | awk -v c="$wmprog" '$2 == c { print $1; exit }')
export WITH_X_WM_PID

# A program of the sanitizer build writes what its sanitizers print into files here (the test
# scripts look at the windows, not at a program's output or exit code); any report in them
# fails the run. A report is what a sanitizer writes when it finds an error: AddressSanitizer's
# and LeakSanitizer's "ERROR: ...Sanitizer", UndefinedBehaviorSanitizer's "runtime error:", a
# "SUMMARY: ...Sanitizer" line, a deadly signal or a failed check of the runtime. Other lines
# the runtime writes (such as "WARNING: invalid path to external symbolizer!" where no
# llvm-symbolizer is installed) are shown, but no failure. A command that gathers sanitizer
# logs of its own finds the pattern of a report line in WITH_X_SANITIZER_REPORT (grep -E).
# Programs built without sanitizers ignore these settings.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$work/sanitizer"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$work/sanitizer"
report='ERROR: [A-Za-z]*Sanitizer|[A-Za-z]*Sanitizer:DEADLYSIGNAL|SUMMARY: [A-Za-z]*Sanitizer|Sanitizer CHECK failed|: runtime error: '
export WITH_X_SANITIZER_REPORT=$report
"$@"
rc=$?
if compgen -G "$work/sanitizer.*" >/dev/null; then
  if grep -Eqs -- "$report" "$work"/sanitizer.*; then
    echo "with-x: sanitizer reports:" >&2
    cat "$work"/sanitizer.* >&2
    rc=1
  else
    echo "with-x: the sanitizer runtime wrote, without any report (no failure):" >&2
    cat "$work"/sanitizer.* | sort | uniq -c >&2
  fi
fi
exit $rc
