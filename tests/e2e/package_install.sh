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
# lintian keeps its scratch files in the test's folder, not in /tmp.
TMPDIR="$work" lintian -I --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
lintian_rc=$?
sed 's/^/lintian: /' "$work/lintian.log"
check "lintian reports no error and no warning" [ "$lintian_rc" -eq 0 ]
check "the package overrides nothing of lintian's" \
  sh -c "! dpkg-deb -c '$deb' | grep -q 'lintian/overrides'"
# Debian's build flags and dh_strip's sections: none of these may come back (the fortified
# calls are also checked below), and nothing is overridden.
for tag in hardening-no-bindnow hardening-no-relro hardening-no-fortify-functions \
           binary-has-unneeded-section; do
  check "lintian -I --pedantic does not report $tag" \
    sh -c "! grep -q ' $tag ' '$work/lintian.log'"
done
check "the package's members are compressed with xz" \
  sh -c "ar t '$deb' | grep -qx data.tar.xz && ar t '$deb' | grep -qx control.tar.xz"
version=$(dpkg-deb -f "$deb" Version)
fonts=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' fonts-liberation)
check "Built-Using names the fonts it embeds: $fonts" \
  [ "$(dpkg-deb -f "$deb" Built-Using)" = "$fonts" ]
homepage=$(dpkg-deb -f "$deb" Homepage)
check "the package has a home page ($homepage)" sh -c "echo '$homepage' | grep -Eq '^https://[^ ]+$'"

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
check "the program carries neither .comment nor .note" \
  sh -c "! objdump -h /usr/games/quorvex | grep -Eq ' [.](comment|note) '"
check "the program's relocations are read-only and bound at start (relro, now)" \
  sh -c "readelf -lW /usr/games/quorvex | grep -q GNU_RELRO && readelf -dW /usr/games/quorvex | grep -Eq 'FLAGS.*BIND_NOW|FLAGS_1.*NOW'"
check "the program calls fortified functions and has the stack protector" \
  sh -c "nm -D /usr/games/quorvex | grep -Eq ' U __[a-z]+_chk@' && nm -D /usr/games/quorvex | grep -q ' U __stack_chk_fail@'"
check "the changelog's latest entry is the package's version $version" \
  sh -c "zcat /usr/share/doc/quorvex/changelog.gz | head -1 | grep -q '^quorvex ($version) '"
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
metainfo=/usr/share/metainfo/de.nuv.Quorvex.metainfo.xml
check "appstreamcli validate --pedantic passes on the installed metainfo" \
  appstreamcli validate --pedantic --no-net "$metainfo"
check "the metainfo's latest release is the package's version $version" \
  sh -c "grep -o '<release version=\"[^\"]*\"' '$metainfo' | head -1 | grep -qx '<release version=\"$version\"'"
check "the metainfo names the package's home page" \
  grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo"
check "the metainfo names a bug tracker" \
  grep -Eq '<url type="bugtracker">https://[^<]+</url>' "$metainfo"
# Each screenshot the metainfo names is installed under its name, a PNG of the size it states.
mapfile -t shots < <(grep -o '<image type="source"[^>]*>[^<]*</image>' "$metainfo")
check "the metainfo names screenshots (${#shots[@]})" [ ${#shots[@]} -gt 0 ]
for shot in "${shots[@]}"; do
  url=$(echo "$shot" | sed 's/.*>\([^<]*\)<.*/\1/')
  size=$(echo "$shot" | sed 's/.*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 x \2/')
  file=/usr/share/quorvex/screenshots/$(basename "$url")
  check "the screenshot $(basename "$url") is installed, a PNG of $size, and is on the home page" \
    sh -c "file '$file' | grep -q 'PNG image data, $size,' && case '$url' in '$homepage'/*) ;; *) exit 1 ;; esac"
done
# The log categories as KDE's kdebugsettings reads them; each one the program logs under.
categories=/usr/share/qlogging-categories6/quorvex.categories
mapfile -t names < <(grep -v '^#' "$categories" 2>/dev/null | cut -d' ' -f1)
check "the log categories file lists the program's categories (${names[*]:-none})" \
  [ ${#names[@]} -gt 0 ]
for name in "${names[@]}"; do
  check "the program logs under $name" grep -qaF "$name" /usr/games/quorvex
done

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
