#!/usr/bin/env bash
# Sets up what the tests need besides what the game needs (setup.sh --test), builds
# everything and runs the whole test suite: in the normal build, then in the sanitizer build
# (build-asan/: every test again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# fixed-seed monkey test, and each fuzz target for a bounded time). The monkey test runs in
# the sanitizer build only. Tests that need an X server, a window manager or a sound server
# start their own and stop them again, also when they fail. Arguments go to both ctest runs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --test
"$top/scripts/build.sh"
"$top/scripts/build.sh" --sanitize
cd "$top"
# What the tests' programs keep per user (the toolkit's runtime folder, the caches and
# configuration of the font library, the accessibility bus, dconf, PulseAudio's cookie, the
# window manager's log) goes into a home and a runtime folder of the run's own, removed at its
# end, instead of the user's home and /tmp; the XDG folders follow the home, as on a machine
# that sets none of them. Tests that need folders of their own still make them.
private=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-test.XXXXXX")
trap 'rm -rf "$private"' EXIT
mkdir -m 700 "$private/home" "$private/runtime"
export HOME="$private/home" XDG_RUNTIME_DIR="$private/runtime"
unset XDG_CACHE_HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME
# Three tests a processor: most of them spend their time waiting for the program's animations,
# an X server, a window manager or a sound server, not on the processor (so on two processors
# they keep them busy less than half of the time). A test that needs the processors to itself
# has RUN_SERIAL.
jobs=$(( 3 * $(nproc) ))
status=0
ctest --preset default -j "$jobs" -LE '^monkey$' "$@" || status=1
echo "test: the same tests in the sanitizer build"
ctest --preset sanitize -j "$jobs" "$@" || status=1
exit $status
