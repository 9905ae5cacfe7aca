#!/usr/bin/env bash
# Random input from a fixed seed, in rounds: each round starts the program with 4 colours,
# no duplicates and 12 rows, plays whole games (solved, and lost on purpose: each placed peg
# and each answer is read from the screen, and the answers must be those the code shown at
# the end earns), then sends random clicks, keys, drags, close requests, minimise/restore and
# display changes, while a watchdog pings the main window (answer within 2 s). After each
# round the program is ended (Esc, else SIGTERM) and its settings file must be valid. A menu
# of the window manager that random input left open is closed before the next games.
# Usage: monkey.sh PROGRAM XPOKE [SEED]. By default it sends MONKEY_EVENTS (2000) events, in
# as many rounds as that takes (the program ends itself now and then: Esc, a close request);
# MONKEY_SECONDS=3600 keeps starting rounds, each with two games, for an hour instead.
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1
xpoke=$2
seed=${3:-20261222}
seconds=${MONKEY_SECONDS:-0}
ini="$HOME/Documents/Qvrx_Stg.ini"
ended() { ! kill -0 "$app" 2>/dev/null; }

# Valid: a [Setup] section with zln 11 or 12, acht 4, 6 or 8, dopp and ton 0 or 1.
valid_settings() {
  [ -f "$ini" ] && awk '{ sub(/\r$/, "") }
    /^\[/ { inside = ($0 == "[Setup]"); next }
    inside && /=/ { split($0, kv, "="); v[kv[1]] = kv[2] }
    END { exit !(v["zln"] ~ /^1[12]$/ && v["acht"] ~ /^[468]$/ && v["dopp"] ~ /^[01]$/ &&
                 v["ton"] ~ /^[01]$/) }' "$ini"
}

xrandr --newmode 1000x700 50 1000 1010 1020 1030 700 701 702 703 2>/dev/null
xrandr --addmode screen 1000x700 2>/dev/null

total_events=0 total_games=0 total_wins=0 total_losses=0 total_changes=0 rounds=0
round() { # seed games events
  printf '[Setup]\r\nzln=12\r\nacht=4\r\ndopp=0\r\nton=1\r\n' >"$ini"
  "$prog" & app=$!; pids+=("$app")
  if ! wait_for 30 one_main_window; then fail "round $1: no window"; return; fi
  local win out rc
  win=$(main_windows)
  wait_for 30 settled "$win"
  activate "$win"
  out=$("$xpoke" monkey "$app" "$win" "$1" "$2" "$3" xrandr); rc=$?
  echo "round $1: $out"
  [ "$rc" -eq 3 ] && fail "round $1: the program hangs"
  [ "$rc" -eq 4 ] && fail "round $1: a game did not go as played"
  eval "$(echo "$out" | tr ' ' '\n' | grep -E '^[a-z_]+=[0-9]+$' | sed 's/^/r_/')"
  total_events=$((total_events + r_events)); total_games=$((total_games + r_games))
  total_wins=$((total_wins + r_wins)); total_losses=$((total_losses + r_losses))
  total_changes=$((total_changes + r_display_changes)); rounds=$((rounds + 1))
  if ! ended; then
    win=$(main_windows | head -n 1)
    [ -n "$win" ] && xdotool windowactivate --sync "$win" 2>/dev/null && xdotool key Escape
    if ! wait_for 4 ended; then   # else Esc found a game running and asks: a termination ends it
      kill -TERM "$app"
      wait_for 20 ended || { fail "round $1: the program does not end"; kill -9 "$app"; }
    fi
  fi
  wait "$app"; rc=$?
  check "round $1: exit code 0 (got $rc)" [ "$rc" -eq 0 ]
  check "round $1: the settings file is valid" valid_settings
  xrandr --output screen --mode 1280x1024 2>/dev/null
  wait_for 20 whole_work_area   # the next start centres its window in it
}
whole_work_area() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, 0, 1280, 1024'; }

# Rounds until the events are sent (or the time is up).
until=$(( $(date +%s) + (seconds > 0 ? seconds : 100) ))
events=${MONKEY_EVENTS:-2000}
[ "$seconds" -gt 0 ] && events=999999999
while [ "$total_events" -lt "$events" ] && [ "$(date +%s)" -lt "$until" ]; do
  # Two games (one solved, one lost on purpose) until both have been seen; every round when
  # running for a time.
  games=0
  if [ "$seconds" -gt 0 ] || [ "$total_wins" -eq 0 ] || [ "$total_losses" -eq 0 ]; then games=2; fi
  round "$seed" "$games" $((events - total_events < 3000 ? events - total_events : 3000))
  seed=$((seed + 1))
done
echo "monkey: rounds=$rounds events=$total_events games=$total_games wins=$total_wins losses=$total_losses display_changes=$total_changes"
check "games were won and lost" [ $((total_wins > 0 && total_losses > 0)) -eq 1 ]
finish
