#!/usr/bin/env bash
# No file that a tool makes as it runs is committed: Python's compiled modules
# (__pycache__/, *.pyc) are neither tracked nor left for `git add` to pick up.
# Usage: check-committed.sh SOURCE-DIR (a test that is skipped outside a git checkout).
set -u
cd "$1" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
failed=0
tracked=$(git ls-files -- '*__pycache__*' '*.pyc')
if [ -n "$tracked" ]; then
  echo "committed compiled Python:"; echo "$tracked"; failed=1
fi
for path in bench/__pycache__/measure.cpython-311.pyc tests/__pycache__/x.pyc x.pyc; do
  git check-ignore -q --no-index -- "$path" || { echo "not ignored: $path"; failed=1; }
done
exit $failed
