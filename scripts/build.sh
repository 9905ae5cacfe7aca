#!/usr/bin/env bash
# Configures (once) and builds into build/; a second run rebuilds only what changed.
# With --sanitize it builds the sanitizer build in build-asan/ instead: clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --sanitize ]; then
  [ -f "$top/build-asan/build.ninja" ] ||
    CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-asan" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_SANITIZE=ON
  cmake --build "$top/build-asan" -j "$(nproc)"
  exit 0
fi
[ -f "$top/build/build.ninja" ] || cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j "$(nproc)"
