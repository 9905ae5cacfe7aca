#!/usr/bin/env bash
# Compares two folders written by quorvex_screenshots pixel for pixel; prints each picture
# with the number of pixels that differ and fails when any differs or is missing.
# Usage: compare_screenshots.sh BEFORE AFTER
set -u
status=0
for a in "$1"/*.png; do
  b=$2/$(basename "$a")
  if [ ! -f "$b" ]; then echo "missing: $b"; status=1; continue; fi
  n=$(compare -metric AE "$a" "$b" null: 2>&1)
  echo "$(basename "$a"): $n"
  [ "$n" = 0 ] || status=1
done
[ "$(ls "$1"/*.png | wc -l)" = "$(ls "$2"/*.png | wc -l)" ] || { echo "the folders hold different pictures"; status=1; }
exit $status
