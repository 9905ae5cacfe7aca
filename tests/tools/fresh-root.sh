#!/usr/bin/env bash
# Runs a command of the README on a fresh Debian 12 machine: a root made with debootstrap
# (minbase, with git and ca-certificates added, nothing else), entered with chroot. A
# developer tool, outside the test command; run it as root on a Debian host with git, bc and
# (for --play) Xvfb and xdotool; debootstrap is installed when missing.
#
# Usage: bash tests/tools/fresh-root.sh [options] GIT-SOURCE
#   GIT-SOURCE       what to clone into the root (a path or URL; a work tree gives its branch)
#   --root DIR       the root (default /work/fresh-root); made when it is not there yet, used
#                    as it is (with what earlier runs installed) when it is
#   --new            make the root anew even if it is there
#   --keep           keep the clone of an earlier run and its builds, brought to the source's
#                    ref, so that the command runs again where it ran (a fresh clone otherwise)
#   --ref REF        the branch or tag to clone (default: the source's HEAD)
#   --cores LIST     run pinned to these processors (taskset -c; default 0,1)
#   --user[=NAME]    run as NAME (newcomer unless given), a normal user with passwordless
#                    sudo, made if missing (sudo installed for it), the clone in its home;
#                    as root otherwise
#   --play           run the play command (bash scripts/play.sh) instead of the test command
#                    (bash .ci/run), with DISPLAY of an Xvfb started here; once the game's
#                    window is mapped, the time to it is printed and the game ended
#   --command CMD    run CMD (bash -c, in the clone) instead
#   --setup-first    first run the set-up that the command starts with (scripts/setup.sh
#                    --test; without --test for --play), timed apart, so that what the command
#                    leaves is looked for once the packages are in (the command's own set-up
#                    then finds them there)
#
# It prints the wall time and exit code of the command, the packages it installed (count,
# download and installed size), and what the command left in the root outside the clone: new
# or changed files outside the clone and outside what package installs write (/usr, /etc,
# /var/lib, /var/cache, /var/log), and new entries in /dev/shm (with --setup-first, after the
# set-up). The root's /proc, /sys, /dev,
# /dev/pts and /dev/shm are the host's, bound for the run and unmounted after it; processes
# left running inside the root are ended then.
set -euo pipefail

root=/work/fresh-root new=0 keep=0 setup=0 ref="" cores=0,1 user="" play=0 command="bash .ci/run" source=""
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root=$2; shift 2 ;;
    --new) new=1; shift ;;
    --keep) keep=1; shift ;;
    --setup-first) setup=1; shift ;;
    --ref) ref=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --user) user=newcomer; shift ;;
    --user=*) user=${1#--user=}; shift ;;
    --play) play=1 command="bash scripts/play.sh"; shift ;;
    --command) command=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fresh-root: unknown option $1" >&2; exit 2 ;;
    *) source=$1; shift ;;
  esac
done
[ -n "$source" ] || { echo "usage: fresh-root.sh [options] GIT-SOURCE (--help)" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "fresh-root: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
case "$source" in /* | *://* | *@*:*) ;; *) source=$(cd "$source" && pwd) ;; esac
root=$(realpath -m "$root")
say() { echo "fresh-root: $*" >&2; }

# The host's Debian mirror, from apt's sources (deb822 or one-line).
mirror() {
  local m
  m=$(grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '{print $2}' | grep -m1 -E '/debian/?$' || true)
  [ -n "$m" ] || m=$(grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null |
    awk '{print $2}' | grep -m1 -E '/debian/?$' || true)
  echo "${m:-http://deb.debian.org/debian}"
}

mounts=(proc sys dev dev/pts dev/shm)
unmount() {
  local i m
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    m=$root/${mounts[i]}
    mountpoint -q "$m" && { umount "$m" 2>/dev/null || umount -l "$m"; }
  done
  return 0
}
# Processes whose root is the fresh root: what the command left running.
inside() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}
xvfb="" work=""
finish() {
  local pids
  pids=$(inside)
  if [ -n "$pids" ]; then
    say "ending processes left in the root: $(echo $pids)"
    kill $pids 2>/dev/null || true
    sleep 1
    pids=$(inside)
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  unmount
  [ -n "$work" ] && rm -rf "$work"
  return 0
}
trap finish EXIT
trap 'exit 130' INT TERM

if [ "$new" = 1 ] && [ -e "$root" ]; then
  unmount
  say "removing $root"
  rm -rf --one-file-system "$root"
fi
if [ ! -x "$root/bin/bash" ]; then
  command -v debootstrap >/dev/null ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap; }
  say "making $root with debootstrap from $(mirror)"
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" "$(mirror)" \
    >"$root.debootstrap.log" 2>&1 || { tail -20 "$root.debootstrap.log" >&2; exit 1; }
  # The sources of a Debian 12 installation: the release, its updates and security updates.
  m=$(mirror)
  cat >"$root/etc/apt/sources.list" <<EOF
deb $m bookworm main
deb $m bookworm-updates main
deb ${m%/debian*}/debian-security bookworm-security main
EOF
  # The mirror may be a snapshot whose Release files are past their Valid-Until date.
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99fresh-root"
  # No init runs in a chroot: packages' services are not started on install.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  say "made $root ($(chroot "$root" dpkg-query -W | wc -l) packages)"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

for m in "${mounts[@]}"; do
  mountpoint -q "$root/$m" || mount --bind "/$m" "$root/$m"
done

home=/root
if [ -n "$user" ]; then
  home=/home/$user
  if ! chroot "$root" id "$user" >/dev/null 2>&1; then
    chroot "$root" sh -c 'command -v sudo >/dev/null ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo; }' \
      >/dev/null
    chroot "$root" useradd -m -s /bin/bash -G sudo "$user"
    echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 440 "$root/etc/sudoers.d/$user"
    say "made the user $user (passwordless sudo)"
  fi
fi

clone=$home/quorvex
if [ "$keep" = 1 ] && [ -d "$root$clone/.git" ]; then
  git -c safe.directory="*" -C "$root$clone" fetch -q "$source" ${ref:+"$ref"}
  git -c safe.directory="*" -C "$root$clone" reset -q --hard FETCH_HEAD
  say "kept $clone, now at $(git -c safe.directory="*" -C "$root$clone" log -1 --format=%h)"
else
  rm -rf "$root$clone"
  git clone -q ${ref:+--branch "$ref"} "$source" "$root$clone"
  say "cloned $source${ref:+ ($ref)} at $(git -C "$root$clone" log -1 --format=%h) into $clone"
fi
[ -z "$user" ] || chroot "$root" chown -R "$user:$user" "$clone"

work=$(mktemp -d)
chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$work/packages.before"
find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' | sort >"$work/debs.before"
envs=(HOME="$home" USER="${user:-root}" LOGNAME="${user:-root}" SHELL=/bin/bash
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM="${TERM:-dumb}")
[ -n "${CI:-}" ] && envs+=(CI="$CI")
as=(chroot "$root")
[ -n "$user" ] && as+=(setpriv --reuid="$user" --regid="$user" --init-groups)
elapsed() { printf '%.0f' "$(echo "$(date +%s.%N) - $1" | bc)"; }
if [ "$setup" = 1 ]; then
  setup_command="bash scripts/setup.sh"
  [ "$play" = 1 ] || setup_command+=" --test"
  say "first '$setup_command' as ${user:-root}"
  start=$(date +%s.%N)
  taskset -c "$cores" "${as[@]}" env -i "${envs[@]}" bash -c "cd $clone && $setup_command" \
    </dev/null || { say "'$setup_command' failed"; exit 1; }
  secs=$(elapsed "$start")
  say "'$setup_command': $((secs / 60)) min $((secs % 60)) s"
fi

# Everything outside the clone and outside what package installs write, before and after.
outside() {
  (cd "$root" && find . -xdev \( -path ".$clone" -o -path ./usr -o -path ./etc \
    -o -path ./var/lib -o -path ./var/cache -o -path ./var/log \) -prune -o "$@" -print) |
    sed 's|^\.||; /^$/d' | sort
}
outside >"$work/outside.before"
ls -A /dev/shm | sort >"$work/shm.before"
touch "$work/marker"
sleep 1

if [ "$play" = 1 ]; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  exec 3>&-
  display=:$(tr -dc 0-9 <"$work/display")
  [ "$display" != : ] || { say "Xvfb did not start"; cat "$work/xvfb.log" >&2; exit 1; }
  # The chroot shares the host's network namespace, so the server's abstract socket is
  # reached from inside without its file in /tmp/.X11-unix.
  envs+=(DISPLAY="$display")
fi
run=(taskset -c "$cores" "${as[@]}" env -i "${envs[@]}" bash -c "cd $clone && $command")

say "running '$command' as ${user:-root} on processors $cores"
start=$(date +%s.%N)
if [ "$play" = 1 ]; then
  "${run[@]}" </dev/null &
  cmd=$!
  rc="" shown=""
  while kill -0 "$cmd" 2>/dev/null; do
    if DISPLAY=$display xdotool search --onlyvisible --name Quorvex >/dev/null 2>&1; then
      shown=$(date +%s.%N)
      break
    fi
    sleep 0.1
  done
  if [ -n "$shown" ]; then
    say "the window is mapped after $(echo "$shown - $start" | bc) s"
    kill $(inside) 2>/dev/null || true
    wait "$cmd" 2>/dev/null || true
    rc=0
  else
    wait "$cmd" && rc=$? || rc=$?
    say "the command ended (exit $rc) without a window"
    [ "$rc" = 0 ] && rc=1
  fi
else
  "${run[@]}" </dev/null && rc=$? || rc=$?
fi
secs=$(elapsed "$start")
say "'$command' as ${user:-root}: exit $rc after $((secs / 60)) min $((secs % 60)) s"

chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$work/packages.after"
find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' | sort >"$work/debs.after"
installed=$(comm -13 "$work/packages.before" "$work/packages.after")
if [ -n "$installed" ]; then
  n=$(echo "$installed" | wc -l)
  size=$(echo "$installed" |
    xargs chroot "$root" dpkg-query -W -f='${Installed-Size}\n' | awk '{s += $1} END {print s}')
  down=$(comm -13 "$work/debs.before" "$work/debs.after" | xargs -r du -cb | tail -1 | cut -f1)
  say "installed $n packages: ${down:-0} bytes downloaded ($((${down:-0} / 1048576)) MiB)," \
    "$((size / 1024)) MiB installed"
  echo "$installed" >"$root.packages.$(date +%Y%m%d-%H%M%S)"
else
  say "installed no packages"
fi

outside >"$work/outside.after"
outside -newer "$work/marker" ! -type d >"$work/outside.changed"
left=$(sort -u <(comm -13 "$work/outside.before" "$work/outside.after") \
  <(comm -12 "$work/outside.before" "$work/outside.changed"))
if [ -n "$left" ]; then
  say "new or changed in the root outside the clone:"
  echo "$left" | sed 's/^/  /' >&2
else
  say "nothing new or changed in the root outside the clone"
fi
ls -A /dev/shm | sort >"$work/shm.after"
shm=$(comm -13 "$work/shm.before" "$work/shm.after")
[ -z "$shm" ] || { say "new in /dev/shm (the host's, shared with it):"; echo "$shm" | sed 's/^/  /' >&2; }
exit "$rc"
