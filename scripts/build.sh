#!/usr/bin/env bash
# Configures (once) and builds into build/; a second run rebuilds only what changed.
#   build.sh             everything in build/: the program, the tests, the developer tools and
#                        the benchmarks (the "default" preset)
#   build.sh --program   the program alone (build/app/Quorvex), in build/ as well; a build/
#                        not configured yet is configured without the tests and the developer
#                        tools (the "program" preset), so that CMake looks for none of their
#                        libraries (GoogleTest, Qt Test, Google Benchmark)
#   build.sh --sanitize  the sanitizer build in build-asan/: clang with AddressSanitizer and
#                        UndefinedBehaviorSanitizer, and the fuzz targets; no benchmarks,
#                        which run in build/ only
# The configurations are presets of CMakePresets.json, which IDEs read too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=default dir=build targets=()
case "${1:-}" in
  --sanitize) preset=sanitize dir=build-asan ;;
  --program) preset=program targets=(--target quorvex) ;;
  "") ;;
  *) echo "usage: build.sh [--program | --sanitize]" >&2; exit 2 ;;
esac
cache=$top/$dir/CMakeCache.txt
if [ ! -f "$top/$dir/build.ninja" ]; then
  (cd "$top" && cmake --preset "$preset")
elif [ "$preset" = default ] && grep -Eq '^(BUILD_TESTING|QUORVEX_DEV_TOOLS):BOOL=OFF$' "$cache"; then
  # Configured for the program alone (by the play command): now with everything.
  (cd "$top" && cmake --preset default)
fi
cmake --build "$top/$dir" -j "$(nproc)" "${targets[@]}"
