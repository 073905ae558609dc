# shellcheck shell=bash
# Sourced by the demo scripts, from the top of the tree.

# NUV_ARCH=i386 builds and plays the 32-bit x86 programs instead, in their
# own build and output folders.
case ${NUV_ARCH:-native} in
  native) demo_dir=build/demo arch_suffix="" arch_options=() ;;
  i386)
    demo_dir=build/demo-i386 arch_suffix=-i386
    arch_options=(-DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake)
    ;;
  *) echo "NUV_ARCH is native or i386" >&2; exit 2 ;;
esac

# demo_build TARGET...: sets the machine up and builds the examples named in
# $demo_dir (release, without tests or benchmarks).
demo_build() {
  bash scripts/setup.sh
  cmake -S . -B "$demo_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUV_BUILD_TESTS=OFF \
    -DNUV_BUILD_BENCH=OFF "${arch_options[@]}" >/dev/null
  cmake --build "$demo_dir" --target "$@"
}

# private_sound_clients DIR: on a machine without a sound card, the
# PulseAudio clients this shell starts (the game through ALSA's pulse plugin,
# pactl, parec) keep their cookie and runtime files in DIR rather than in the
# user's home, and never start a server of their own.
private_sound_clients() {
  mkdir -p "$1/pulse-run"
  chmod 700 "$1/pulse-run"
  printf 'autospawn = no\n' >"$1/pulse-client.conf"
  export PULSE_CLIENTCONFIG=$1/pulse-client.conf PULSE_COOKIE=$1/pulse-cookie \
    PULSE_RUNTIME_PATH=$1/pulse-run
}

# Whether ALSA sees a sound card.
has_sound_card() {
  grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null
}
