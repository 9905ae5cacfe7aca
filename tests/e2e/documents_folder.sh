#!/usr/bin/env bash
# Where the settings file is: in a home whose name is no UTF-8 ("j\xF6rg" in Latin-1), as
# root and as a normal user, and with a relative documents folder in user-dirs.dirs, started
# from another folder. Each time the settings of the file are read at the start, the colours
# changed before Esc are saved in that same file, and no folder appears anywhere else.
# Usage: documents_folder.sh PROGRAM
here=$(dirname "$0")
. "$here/lib.sh"
real=$(realpath "$1")
runtime=$XDG_RUNTIME_DIR

# play HOME LABEL: starts the program with that home, changes to eight colours, ends it with
# Esc, and checks that the file in HOME/Documents kept what it held and took the change.
play() {
  local home=$1 label=$2 ini="$1/Documents/Qvrx_Stg.ini"
  printf '[Setup]\r\nzln=11\r\nacht=6\r\ndopp=1\r\nton=0\r\n' >"$ini"
  [ -n "${user:-}" ] && chown -R "$user" "$home"
  HOME=$home start_program
  xdotool key 8
  sleep 0.2
  xdotool key Escape
  check "$label: the program ends" wait_for 10 ended
  stop_program
  check "$label: the change is saved in the file" grep -q $'^acht=8\r$' "$ini"
  check "$label: what the file held was read at the start" \
    [ "$(tr -d '\r' <"$ini" | tr '\n' ' ')" = "[Setup] zln=11 acht=8 dopp=1 ton=0 " ]
}

mkdir "$sandbox/users"
home=$sandbox/users/$'j\xF6rg'
mkdir -p "$home/Documents"
prog=$real user=
play "$home" "home named in Latin-1"
check "no other folder beside that home" [ "$(ls -A "$sandbox/users" | wc -l)" -eq 1 ]

if [ "$(id -u)" -eq 0 ]; then
  # The same home of a normal user's, who may make nothing beside it.
  chown 65534:65534 "$runtime"
  as_nobody "$real"
  user=65534:65534
  play "$home" "the same home, a normal user's"
  check "no other folder beside that home" [ "$(ls -A "$sandbox/users" | wc -l)" -eq 1 ]
  no_sanitizer_reports
  chown 0:0 "$runtime"
fi

# A documents folder given as a relative path counts as none given: the one in the home.
prog=$real user=
home=$sandbox/home
mkdir -p "$XDG_CONFIG_HOME" "$sandbox/elsewhere"
printf 'XDG_DOCUMENTS_DIR="Docs"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
cd "$sandbox/elsewhere" || exit 1
play "$home" "relative documents folder"
check "no folder in the folder it was started from" [ -z "$(ls -A "$sandbox/elsewhere")" ]
check "nor in the home" [ ! -e "$home/Docs" ]
finish
