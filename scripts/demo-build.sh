# shellcheck shell=bash
# Sourced by the demo scripts, from the top of the tree.

# demo_build TARGET...: sets the machine up and builds the examples named in
# build/demo (release, without tests or benchmarks).
demo_build() {
  bash scripts/setup.sh
  cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUV_BUILD_TESTS=OFF \
    -DNUV_BUILD_BENCH=OFF >/dev/null
  cmake --build build/demo --target "$@"
}

# Whether ALSA sees a sound card.
has_sound_card() {
  grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null
}
