#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. Tests that need an X server, a window
# manager or a sound server start their own and stop them again, also when they fail.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" "$@"
