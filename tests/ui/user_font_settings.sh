#!/usr/bin/env bash
# The window's text is drawn the same whatever the user's font settings say: pictures of the
# window drawn with a font configuration in the user's folder that asks for another font in
# place of Liberation Sans, no smoothing, sub-pixel colours, full hinting and emboldening are
# those drawn without it.
# Usage: user_font_settings.sh SCREENSHOTS_PROGRAM COMPARE_SCRIPT
set -eu
shots=$1 compare=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plain/home/.config" "$work/hostile/home/.config/fontconfig"
cat >"$work/hostile/home/.config/fontconfig/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>Liberation Sans</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>rgb</const></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
  </match>
</fontconfig>
CONF
# Both at once: each has a home of its own and waits mostly for the window's animations.
pids=()
for run in plain hostile; do
  HOME=$work/$run/home XDG_CONFIG_HOME=$work/$run/home/.config QT_QPA_PLATFORM=offscreen \
    "$shots" --factor 1 "$work/$run/shots" >/dev/null 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
bash "$compare" "$work/plain/shots" "$work/hostile/shots" | grep -v ': 0$' || true
bash "$compare" "$work/plain/shots" "$work/hostile/shots" >/dev/null
