#!/usr/bin/env bash
# Runs a fuzz target for a bounded time from the seeds in the tree, keeping what it finds
# new in a corpus folder of the build. Usage: run.sh TARGET SECONDS SEEDS CORPUS
set -euo pipefail
target=$1 seconds=$2 seeds=$3 corpus=$4
mkdir -p "$corpus" "$corpus.crashes"
# The target's files go into a folder of this run's, on a memory file system where there is one,
# removed at the end however the target ends.
work=$(mktemp -d /dev/shm/quorvex-fuzz-run.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$corpus.crashes/" "$corpus" "$seeds"
