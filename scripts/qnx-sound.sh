#!/usr/bin/env bash
# Sets up a new machine, builds the QNX deliverable and its command-line
# example nuvsound (release, in build/demo), and plays it on the Photon
# layer: a tracker module and sound effects for a few seconds, captured to
# out/qnx-sound/nuvsound.wav (44100 Hz 16-bit stereo). On a machine without
# a sound card, ALSA's default device is its null device, which the layer
# holds to real time. Arguments go to nuvsound: [seconds] [music] [effects].
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DNUV_BUILD_TESTS=OFF -DNUV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target nuvsound

out=$PWD/out/qnx-sound
mkdir -p "$out"
rm -f "$out/nuvsound.wav"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null; then
  printf 'pcm.!default { type null }\n' >"$tmp/asoundrc"
  export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$tmp/asoundrc
fi
NUV_PHOTON_CAPTURE_WAV=$out/nuvsound.wav "$build/examples/nuvsound" "$@"
echo "qnx-sound: sound $out/nuvsound.wav ($(soxi -d "$out/nuvsound.wav" 2>/dev/null || stat -c %s "$out/nuvsound.wav"))"
