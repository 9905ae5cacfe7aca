#!/usr/bin/env bash
# Configures (once) and builds into build/; a second run rebuilds only what changed.
# With --sanitize it builds the sanitizer build in build-asan/ instead: clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets.
# The configurations are the "default" and "sanitize" presets of CMakePresets.json, which
# IDEs read too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=default dir=build
if [ "${1:-}" = --sanitize ]; then
  preset=sanitize dir=build-asan
fi
[ -f "$top/$dir/build.ninja" ] || (cd "$top" && cmake --preset "$preset")
cmake --build "$top/$dir" -j "$(nproc)"
