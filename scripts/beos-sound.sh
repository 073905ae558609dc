#!/usr/bin/env bash
# Plays the jukebox example on the BeOS deliverable: a tracker module with
# sound effects through the BeOS kits stand-in's streaming game sound.
# With a sound card it plays on ALSA's default device; without one (or with
# --capture) the sound is written to out/beos/beos-audio.wav, in real time.
# Arguments after the options go to the example: SECONDS [MODULE [CLICK.wav [SHOT.wav]]].
set -euo pipefail
cd "$(dirname "$0")/.."
capture=0
if [ "${1:-}" = "--capture" ]; then
  capture=1
  shift
fi
source scripts/demo-build.sh
demo_build nuvjukebox

out=$PWD/out/beos
mkdir -p "$out/root"
# The kits' file-system root: the program appears under /boot/apps there.
export BEKITS_ROOT=$out/root
if [ $capture -eq 0 ] && has_sound_card; then
  build/demo/examples/nuvjukebox "$@"
else
  export BEKITS_SOUND_CAPTURE=$out/beos-audio.wav
  build/demo/examples/nuvjukebox "$@"
  echo "beos-sound: sound $BEKITS_SOUND_CAPTURE ($(soxi -d "$BEKITS_SOUND_CAPTURE"))"
fi
