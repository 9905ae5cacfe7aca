#!/usr/bin/env bash
# Installs the Debian packages the project needs; skips the ones already there. Uses sudo
# when not run as root.
#   setup.sh         what building and running the game needs (scripts/play.sh)
#   setup.sh --test  that and what the tests, the sanitizer build, the Debian package's
#                    checks and the benchmarks need (scripts/test.sh)
set -euo pipefail

# Building the program (build.sh --program) and running it on an X desktop.
packages=(
  cmake ninja-build g++ pkg-config
  # Qt: moc and rcc, the widgets, the xcb platform plugin the program runs on (only
  # recommended by Qt's GUI library, so not installed without it), the SVG module that the
  # resource generator links (configured with the program, built only on request)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
  # what Qt's CMake files look for, and the X libraries the program links
  libgl-dev libxkbcommon-dev libxcb1-dev libx11-dev libxcb-randr0-dev libxcb-shape0-dev
  libfontconfig-dev
  # the sound libraries: headers only at build time (libsdl2-dev has SDL's CMake files); the
  # libraries, loaded at run time, come with them
  libpulse-dev libsdl2-dev
  # the fonts embedded at build time
  fonts-liberation
)

if [ "${1:-}" = --test ]; then
  packages+=(
    # the unit and widget tests
    libgtest-dev libgmock-dev
    # the sanitizer build and its fuzz targets (libFuzzer comes with clang's runtime); the
    # runtime turns addresses into functions and lines with llvm-symbolizer, which it looks
    # for as /usr/bin/llvm-symbolizer-14 (llvm-14; only recommended by clang)
    clang libclang-rt-14-dev llvm-14
    # tests: a real X server, a window manager and tools to drive them; a sound server
    xvfb openbox xdotool x11-utils x11-xserver-utils x11-xkb-utils libxtst-dev
    # the window managers of other desktops (Xfce, GNOME's older one, MATE, light ones; xfwm4
    # reads its settings through xfconf, marco the schemas of MATE's settings daemon), and
    # wmctrl to ask them for a state
    xfwm4 xfconf metacity marco mate-settings-daemon-common icewm fluxbox wmctrl
    # GNOME's and KDE's window managers on X, and GNOME's as a Wayland compositor with the
    # XWayland server it starts; weston and Qt's Wayland platform for the program run as a
    # Wayland client
    mutter kwin-x11 xwayland weston qt6-wayland
    pulseaudio pulseaudio-utils sox
    pipewire pipewire-pulse wireplumber
    desktop-file-utils appstream imagemagick
    # the Debian package and its checks; the accessibility tree read through AT-SPI
    dpkg-dev file lintian
    dbus-daemon at-spi2-core python3-pyatspi
    # the memcheck run (tests/e2e/memcheck.sh, outside the test command)
    valgrind
    # benchmarks (bench/run.sh): window watching and input, painting, tracing
    libxdamage-dev libbenchmark-dev strace python3
  )
elif [ $# -gt 0 ]; then
  echo "usage: setup.sh [--test]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"

# The sound servers are for the tests, which start servers of their own. Installed, their
# packages would also start them in every user's session from the next login, beside or in
# place of the desktop's own (PulseAudio's and PipeWire's take the same socket): those
# installed here are kept out of the sessions, so the desktop's sound stays as it was.
units=()
for p in "${missing[@]}"; do
  case $p in
    pulseaudio) units+=(pulseaudio.socket pulseaudio.service) ;;
    pipewire) units+=(pipewire.socket pipewire.service) ;;
    pipewire-pulse) units+=(pipewire-pulse.socket pipewire-pulse.service) ;;
    wireplumber) units+=(wireplumber.service) ;;
  esac
done
if [ ${#units[@]} -gt 0 ] && command -v systemctl >/dev/null; then
  $sudo systemctl --global disable "${units[@]}" 2>/dev/null ||
    echo "setup: could not keep ${units[*]} out of users' sessions" >&2
fi
