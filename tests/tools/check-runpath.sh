#!/usr/bin/env bash
# Every program built under DIR has a run path of absolute folders only: an empty or relative
# entry makes the loader look for libraries in the current directory, wherever the program is
# started from. Usage: check-runpath.sh DIR
set -u
dir=$1
bad=0 checked=0
while IFS= read -r -d '' f; do
  head -c 4 "$f" 2>/dev/null | grep -q $'^\x7fELF' || continue
  checked=$((checked + 1))
  path=$(readelf -d "$f" 2>/dev/null | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]$/\1/p')
  [ -n "$(readelf -d "$f" 2>/dev/null | grep -E '\((RUNPATH|RPATH)\)')" ] || continue
  if [ -z "$path" ] || [[ "$path" == *::* ]] || [[ "$path" == :* ]] || [[ "$path" == *: ]]; then
    echo "FAIL: $f has an empty run path entry: [$path]"; bad=1; continue
  fi
  for e in ${path//:/ }; do
    [[ "$e" == /* ]] || { echo "FAIL: $f has a relative run path entry: $e"; bad=1; }
  done
done < <(find "$dir" -type f -perm -u+x -not -path '*/CMakeFiles/*' -print0)
echo "checked $checked programs"
[ "$checked" -gt 0 ] || { echo "FAIL: no programs found under $dir"; exit 1; }
exit $bad
