#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks it with lintian, installs it with
# apt-get, starts the installed game under a fresh X server, purges the package and checks
# that nothing of it is left. Installing needs root: as another user the test is skipped.
# Usage: package_install.sh BUILD_DIR WITH_X CPACK
set -u
build=$1
with_x=$(readlink -f "$2")
cpack=$3
here=$(cd "$(dirname "$0")" && pwd)
skip=77

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: installing the package needs root; run the test suite as root to include it"
  exit $skip
fi
# One install test at a time on this machine, also from other build trees.
lock_dir=/run/lock
[ -d "$lock_dir" ] || lock_dir=/tmp
exec 9>"$lock_dir/quorvex-package-test.lock"
if ! flock -w 600 9; then
  echo "FAIL: another package test holds the lock for over 10 minutes" >&2; exit 1
fi
if dpkg-query -W -f='${db:Status-Status}' quorvex 2>/dev/null | grep -qv '^not-installed$'; then
  echo "SKIPPED: a quorvex package is already on this machine; the test leaves it alone"
  exit $skip
fi

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }

work=$(mktemp -d)
chmod 755 "$work"  # apt's download user reads the package from here
installed=0
cleanup() {
  [ "$installed" -eq 1 ] && apt purge quorvex >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2; echo "FAIL: cpack did not build the package" >&2; exit 1
fi
debs=("$work"/quorvex_*_amd64.deb)
check "one package quorvex_<version>_amd64.deb is built" [ ${#debs[@]} -eq 1 -a -f "${debs[0]}" ]
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "$(dpkg-deb -f "$deb" Depends | sed 's/^/Depends: /')"
check "section games" [ "$(dpkg-deb -f "$deb" Section)" = games ]
check "the dependencies are computed from the linked libraries" \
  sh -c "dpkg-deb -f '$deb' Depends | grep -q 'libqt6widgets6' && dpkg-deb -f '$deb' Depends | grep -q 'libsdl2'"
check "the sound libraries it loads at run time are declared" \
  sh -c "dpkg-deb -f '$deb' Depends | grep -q 'libpulse0' && dpkg-deb -f '$deb' Depends | grep -q 'libsdl2-2.0-0'"
check "lintian reports no error and no warning" \
  lintian --fail-on error,warning "$deb"

cd "$work" || exit 1
installed=1  # from here on the cleanup purges, also when the install is cut short
if apt install "./$(basename "$deb")" >"$work/apt.log" 2>&1; then
  echo "ok: apt-get installs the package"
else
  cat "$work/apt.log" >&2; echo "FAIL: apt-get install" >&2; exit 1
fi
mapfile -t owned < <(dpkg-query -L quorvex)

check "the game is /usr/games/quorvex" [ -x /usr/games/quorvex ]
check "the stripped program keeps its version block" \
  sh -c "objdump -h /usr/games/quorvex | grep -q '[.]quorvex[.]version'"
check "the manual page is found as quorvex(6)" \
  sh -c "man -w 6 quorvex | grep -qx /usr/share/man/man6/quorvex.6.gz"
check "the copyright file is there" [ -s /usr/share/doc/quorvex/copyright ]
for size in 16 32 48 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/de.nuv.Quorvex.png
  check "the ${size}x${size} icon is there and has that size" \
    sh -c "file '$icon' | grep -q 'PNG image data, $size x $size'"
done
check "the scalable icon is there" \
  sh -c "file /usr/share/icons/hicolor/scalable/apps/de.nuv.Quorvex.svg | grep -q 'SVG Scalable Vector Graphics image'"
desktop=/usr/share/applications/de.nuv.Quorvex.desktop
check "desktop-file-validate passes on the installed entry" desktop-file-validate "$desktop"
check "the entry starts the installed command" grep -qx 'Exec=quorvex' "$desktop"
check "appstreamcli validate passes on the installed metainfo" \
  appstreamcli validate --no-net /usr/share/metainfo/de.nuv.Quorvex.metainfo.xml

check "the installed program runs, shows its window and closes with Esc" \
  "$with_x" -- bash "$here/installed_program.sh" /usr/games/quorvex

if apt purge quorvex >"$work/apt.log" 2>&1; then
  installed=0
  echo "ok: apt-get purges the package"
else
  cat "$work/apt.log" >&2; fail "apt-get purge"
fi
check "dpkg knows nothing of quorvex any more" \
  sh -c "! dpkg-query -W -f='\${db:Status-Status}' quorvex 2>/dev/null | grep -qv '^not-installed\$'"
left=()
for path in "${owned[@]}"; do
  [ "$path" = /. ] && continue
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder may stay when another package owns it too.
    dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path/")
    continue
  fi
  [ -e "$path" ] || [ -L "$path" ] && left+=("$path")
done
check "nothing of the package is left (${left[*]:-nothing})" [ ${#left[@]} -eq 0 ]

if [ "$failures" -eq 0 ]; then echo "all checks passed"; exit 0; fi
echo "$failures check(s) failed" >&2
exit 1
