#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the benchmarks and
# the demo need. Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  doxygen  # the HTML reference (docs target), never built by the tests
  g++-multilib  # 32-bit x86 compile check of the hand-written pixel routines
  libgtest-dev libgmock-dev libbenchmark-dev
  googletest  # its sources: the 32-bit x86 tests build GoogleTest themselves
  # display
  libx11-dev xvfb libxtst-dev xdotool x11-utils imagemagick
  libpng-dev  # screen shots of the simulated desktop
  libgdk-pixbuf-2.0-dev  # image files of the BeOS kits stand-in (PNG, JPEG, GIF, BMP, ...)
  openbox xcompmgr  # the game window under a window manager and a compositing manager
  x11-xkb-utils xkb-data  # setxkbmap and the keymaps: keys on German and French keymaps
  # sound
  libmikmod-dev libasound2-dev libasound2-plugins alsa-utils pulseaudio sox
  pulseaudio-utils  # parec and pactl: what the tests' and the demo's null sink played
  # real tracker modules and WAV files used by the tests and the demo
  tecnoballz-data madbomber-data lbreakout2-data ltris abe-data circuslinux-data njam-data
  # benchmark reference only, never linked into a deliverable
  libsdl2-dev
  # the whole project as 32-bit x86 (cmake/i386-linux-gnu.cmake): the
  # libraries it links, from Debian's multiarch
  libx11-dev:i386 libxtst-dev:i386 libpng-dev:i386 libgdk-pixbuf-2.0-dev:i386
  libasound2-dev:i386 libasound2-plugins:i386 libmikmod-dev:i386
  libgtest-dev:i386 libgmock-dev:i386
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || "${sudo_cmd[@]}" dpkg --add-architecture i386
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
