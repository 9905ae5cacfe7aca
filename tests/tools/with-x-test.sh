#!/usr/bin/env bash
# with-x.sh fails a run on a sanitizer's report, and only on one: what else the sanitizer
# runtime writes into its log files (a warning that no symbolizer was found, as on a machine
# without llvm-symbolizer) is no failure. Each case writes into the log path with-x.sh gives
# the sanitizers, as a program of the sanitizer build does. And it leaves nothing behind in
# the user's home.
set -u
withx=$(dirname "$0")/with-x.sh
failed=0

# case EXPECTED_RC NAME TEXT: a program that writes TEXT as its sanitizer log and succeeds.
case_() {
  local expected=$1 name=$2 text=$3 rc
  TEXT=$text bash "$withx" -- bash -c \
    'path=${ASAN_OPTIONS##*log_path=}; path=${path%%:*}; printf "%s\n" "$TEXT" >"$path.$$"' \
    >/dev/null 2>&1
  rc=$?
  if [ "$rc" != "$expected" ]; then
    echo "FAIL: $name: with-x.sh exit code $rc, expected $expected"
    failed=1
  else
    echo "ok: $name"
  fi
}

case_ 0 "no symbolizer" "==4711==WARNING: invalid path to external symbolizer!"
case_ 0 "a warning of the runtime" \
  "==4711==WARNING: ASan is ignoring requested __asan_handle_no_return: stack type: default"
case_ 1 "use after free" "=================================================================
==4711==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010
READ of size 4 at 0x602000000010 thread T0
    #0 0x4f5a5e  (/build-asan/app/Quorvex+0x4f5a5e)
SUMMARY: AddressSanitizer: heap-use-after-free (/build-asan/app/Quorvex+0x4f5a5e)"
case_ 1 "leak, without a symbolizer" "==4711==WARNING: invalid path to external symbolizer!

=================================================================
==4711==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 16 byte(s) in 1 object(s) allocated from:
    #0 0x4a1b2c  (/build-asan/app/Quorvex+0x4a1b2c)

SUMMARY: AddressSanitizer: 16 byte(s) leaked in 1 allocation(s)."
case_ 1 "undefined behaviour" "ui/Form1Board.cpp:12:5: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented in type 'int'
SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior ui/Form1Board.cpp:12:5"
case_ 1 "deadly signal" "AddressSanitizer:DEADLYSIGNAL
==4711==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000"
case_ 1 "check of the runtime" "==4711==AddressSanitizer CHECK failed: sanitizer_common.cpp:55 \"((0)) != (0)\" (0x0, 0x0)"
# The X server and the window manager leave nothing in the user's home, GNOME's and KDE's
# neither.
for wm in openbox mutter kwin_x11 mutter_wayland; do
  home=$(mktemp -d)
  HOME=$home XDG_CACHE_HOME="" bash "$withx" --wm "$wm" -- true >/dev/null 2>&1
  if [ -n "$(ls -A "$home")" ]; then
    echo "FAIL: $wm: left in the home: $(cd "$home" && find . -mindepth 1 | tr '\n' ' ')"; failed=1
  else
    echo "ok: $wm: nothing left in the home"
  fi
  rm -rf "$home"
done
# Under a Wayland compositor the command runs on the XWayland server it starts, on a screen of
# the size asked for; the run leaves no lock file of that display behind.
seen=$(bash "$withx" --wm mutter_wayland -s 800x600 -- \
  sh -c 'echo "$DISPLAY $(xdpyinfo | sed -n "s/^ *dimensions: *\([0-9x]*\) .*/\1/p")"' 2>/dev/null)
read -r display dimensions <<<"$seen"
# A lock file left, not of an X server that has taken the display since (one that runs).
lock=/tmp/.X${display#:}-lock
holder=$(tr -dc 0-9 2>/dev/null <"$lock")
if [ "$dimensions" != 800x600 ]; then
  echo "FAIL: under mutter_wayland the command saw the screen $seen, expected 800x600"; failed=1
elif [ -e "$lock" ] && ! ps -o stat= -p "${holder:-0}" 2>/dev/null | grep -q '^[^Z]'; then
  echo "FAIL: the lock file of XWayland's display $display is left"; failed=1
else
  echo "ok: the command runs on XWayland's 800x600 screen ($display), which leaves no lock file"
fi
# The command's own failure still counts, with or without a log.
if bash "$withx" -- false >/dev/null 2>&1; then
  echo "FAIL: a failing command passed"; failed=1
else
  echo "ok: a failing command fails"
fi
exit $failed
