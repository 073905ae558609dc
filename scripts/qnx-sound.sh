#!/usr/bin/env bash
# Plays the jukebox example on the QNX deliverable (nuvjukebox_qnx): a
# tracker module with sound effects through the Photon layer's QNX Sound
# Architecture calls, captured to out/qnx/qnx-audio.wav (44100 Hz 16-bit
# stereo). Without a sound card ALSA's default device is its null device,
# which the layer holds to real time. Arguments go to the example:
# SECONDS [MODULE [CLICK.wav [SHOT.wav]]]. NUV_ARCH=i386 plays the 32-bit
# build (out/qnx-i386/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-build.sh
demo_build nuvjukebox_qnx

out=$PWD/out/qnx$arch_suffix
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! has_sound_card; then
  private_sound_clients "$tmp"
  printf 'pcm.!default { type null }\n' >"$tmp/asoundrc"
  export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$tmp/asoundrc
fi
export NUV_PHOTON_CAPTURE_WAV=$out/qnx-audio.wav
"$demo_dir/examples/nuvjukebox_qnx" "$@"
echo "qnx-sound: sound $NUV_PHOTON_CAPTURE_WAV ($(soxi -d "$NUV_PHOTON_CAPTURE_WAV"))"
