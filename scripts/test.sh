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
status=0
ctest --preset default -j "$(nproc)" -LE '^monkey$' "$@" || status=1
echo "test: the same tests in the sanitizer build"
ctest --preset sanitize -j "$(nproc)" "$@" || status=1
exit $status
