#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb) with a window manager (openbox) and stops
# both afterwards, also when the command fails.
# Usage: with-x.sh [-s WxH[xD]] [--wm NAME] -- command...
#   --wm: the window manager, one of openbox (the default), xfwm4, metacity, marco, icewm and
#   fluxbox; WITH_X_WM tells the command which one runs.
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

work=$(mktemp -d)
cleanup() {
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
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# The tests compare window names in UTF-8 (bash's $'\u...' and xprop's output follow the
# locale); a machine without a locale set runs in plain ASCII, so fall back to C.UTF-8.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

# Each as its desktop starts it, without session management or compositing; those that read
# their settings over D-Bus get a private session bus, and every one a home of its own (its
# logs and caches go with the rest here, not into the user's home).
case $wmname in
  openbox) wmcmd=(openbox --sm-disable) ;;
  xfwm4) wmcmd=(dbus-run-session xfwm4 --compositor=off --sm-client-disable) ;;
  metacity) wmcmd=(dbus-run-session metacity --replace --sm-disable) ;;
  marco) wmcmd=(dbus-run-session marco --replace --sm-disable --no-composite) ;;
  icewm) wmcmd=(icewm) ;;
  fluxbox) wmcmd=(fluxbox) ;;
  *) echo "with-x: no such window manager: $wmname" >&2; exit 2 ;;
esac
mkdir "$work/wm-home"
HOME="$work/wm-home" XDG_CONFIG_HOME="$work/wm-home/.config" XDG_CACHE_HOME="$work/wm-home/.cache" setsid "${wmcmd[@]}" >"$work/wm.log" 2>&1 &
wm=$!
export WITH_X_WM=$wmname
# Wait until the window manager has taken over the root window.
for _ in $(seq 400); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "with-x: $wmname did not start" >&2; cat "$work/wm.log" >&2; exit 1
fi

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
