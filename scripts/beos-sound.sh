#!/usr/bin/env bash
# Plays the jukebox example on the BeOS deliverable: a tracker module with
# sound effects through the BeOS kits stand-in's streaming game sound.
# With a sound card it plays on ALSA's default device; without one (or with
# --capture) the sound is written to out/beos/beos-audio.wav, in real time.
# Arguments after the options go to the example: SECONDS [MODULE [CLICK.wav [SHOT.wav]]].
# NUV_ARCH=i386 plays the 32-bit build (out/beos-i386/).
set -euo pipefail
cd "$(dirname "$0")/.."
capture=0
if [ "${1:-}" = "--capture" ]; then
  capture=1
  shift
fi
source scripts/demo-build.sh
demo_build nuvjukebox bekits-launch

out=$PWD/out/beos$arch_suffix
mkdir -p "$out/root"
# Through the kits' launcher: /boot is $out/root/boot, the program in
# /boot/apps there.
jukebox=("$demo_dir/platform/beos/bekits-launch" --root "$out/root" "$demo_dir/examples/nuvjukebox")
if [ $capture -eq 0 ] && has_sound_card; then
  "${jukebox[@]}" "$@"
else
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  private_sound_clients "$tmp"
  export BEKITS_SOUND_CAPTURE=$out/beos-audio.wav
  "${jukebox[@]}" "$@"
  echo "beos-sound: sound $BEKITS_SOUND_CAPTURE ($(soxi -d "$BEKITS_SOUND_CAPTURE"))"
fi
