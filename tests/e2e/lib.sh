# Shared helpers for the end-to-end tests; sourced, runs inside tests/tools/with-x.sh.
set -u
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# Every test gets its own runtime folder, home and documents folder.
sandbox=$(mktemp -d)
mkdir -p "$sandbox/run" "$sandbox/home/Documents"
chmod 700 "$sandbox/run"
export XDG_RUNTIME_DIR="$sandbox/run" HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/home/.config"
# Unless a test brings its own sound server, the program finds none (and starts none).
export PULSE_SERVER="${PULSE_SERVER:-unix:$sandbox/no-sound-server}"
pids=()
cleanup_sandbox() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$sandbox"
}
trap cleanup_sandbox EXIT

caption=$'Quorvex \302\240 '  # space, no-break space (UTF-8 bytes), space

# Windows (ids) whose _NET_WM_NAME is exactly the main caption.
main_windows() {
  local w name
  for w in $(xdotool search --name '^Quorvex' 2>/dev/null); do
    name=$(xprop -id "$w" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
    [ "$name" = "$caption" ] && echo "$w"
  done
}
# Mapped top-level windows with any caption starting with Quorvex.
visible_quorvex_windows() { xdotool search --onlyvisible --name '^Quorvex' 2>/dev/null; }

wait_for() { # wait_for seconds command...
  local until=$(( $(date +%s%N) + $1 * 1000000000 )); shift
  while ! "$@"; do
    [ "$(date +%s%N)" -gt "$until" ] && return 1
    sleep 0.05
  done
}

wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p'; }
is_iconic() { [ "$(wm_state "$1")" = "Iconic" ]; }
is_normal() { [ "$(wm_state "$1")" = "Normal" ]; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
one_main_window() { [ "$(main_windows | wc -l)" -eq 1 ]; }

# True once window $1 stands still (its slide-in has ended).
settled() {
  local a b
  a=$(xdotool getwindowgeometry "$1"); sleep 0.3; b=$(xdotool getwindowgeometry "$1")
  [ "$a" = "$b" ]
}

finish() {
  if [ "$failures" -eq 0 ]; then echo "all checks passed"; exit 0; fi
  echo "$failures check(s) failed" >&2; exit 1
}
