#!/usr/bin/env bash
# Sets up what building and running the game needs, builds the program alone and starts it.
# The tests and their tools come with scripts/test.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" --program
exec "$top/build/app/Quorvex" "$@"
