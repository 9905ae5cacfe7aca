#!/usr/bin/env bash
# Sounds cut off by the player's own input, on a sound device that holds 1.5 s of what it is
# handed (as a sound card's buffer does): once the sounds have been heard, the sound server
# holds only the program's one corked stream, kept for the next sound.
# Usage: sound_cut_off.sh PROGRAM   (inside with-x.sh and with-pulse.sh --deep-sink)
here=$(dirname "$0")
. "$here/lib.sh"
prog=$1

start_program
check "idle after the start-up sound" wait_for 20 sounds_heard
# T switches the sound off and on again; switched on, it clicks ("tst", 52 ms). Four presses
# 12 ms apart: the second click cuts off the first.
xdotool key --window "$win" --delay 12 t t t t
check "the cut-off click's stream goes once it has been heard" wait_for 3 sounds_heard
echo "streams (running corked): $(streams)"
stop_program
finish
