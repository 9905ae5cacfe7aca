#!/usr/bin/env bash
# Sets up and builds like scripts/test.sh, then runs the benchmarks: the program against the
# reference program (and against the reference with the first screen's texts, and with a sound
# as well) in a private X server with a window manager, with and without a private sound
# server, then the painting benchmarks.
# Usage: bench/run.sh [--quick|--smoke] [--program PATH] [--build DIR]
#   full (default): 6 interleaved runs each and 24 starts alone, idle windows of 20 s, a game of
#            12 rows (~25 min)
#   --quick: 2 runs each and 4 starts alone, idle windows of 3 s, 2 rows (~2 min)
#   --smoke: 1 run each and 1 start alone, idle windows of 0.5 s, 1 row, no build; fails unless
#            every figure was measured (the test suite runs this to keep the scripts working)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
runs=6 starts=24 idle=20 rows=12 trace=--trace paint=1 program="" build_first=1 check="" others=--others
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) runs=2 starts=4 idle=3 rows=2 trace="" ;;
    --smoke) runs=1 starts=1 idle=0.5 rows=1 trace="" paint=0 build_first=0 check=--check others="" ;;
    --program) program=$2; shift ;;
    --build) build=$2; shift ;;
    *) echo "usage: $0 [--quick|--smoke] [--program PATH] [--build DIR]" >&2; exit 2 ;;
  esac
  shift
done
if [ "$build_first" = 1 ]; then
  "$top/scripts/setup.sh"
  "$top/scripts/build.sh" >/dev/null
fi
program=${program:-$build/app/Quorvex}

"$top/tests/tools/with-x.sh" -s 1280x1024 -- python3 "$top/bench/measure.py" \
  --program "$program" --reference "$build/bench/quorvex_reference" \
  --floor-text "$build/bench/quorvex_reference_text" \
  --floor-sound "$build/bench/quorvex_reference_sound" \
  --xprobe "$build/bench/xprobe" --sounds "$top/resources/data/sounds" \
  --runs "$runs" --starts "$starts" --idle "$idle" --rows "$rows" $trace $check $others --label "($(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo '?'))"

if [ "$paint" = 1 ]; then
  echo
  echo "== painting (Google Benchmark, offscreen; mean, median, spread of 7 repetitions)"
  QT_QPA_PLATFORM=offscreen QT_ENABLE_HIGHDPI_SCALING=0 "$build/bench/quorvex_bench_paint" \
    --benchmark_min_time=0.2 --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
fi
