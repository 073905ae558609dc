#!/usr/bin/env bash
# check_package.sh BUILD_DIR SOURCE_DIR: installs the built library into a
# temporary prefix and builds games against it, in C and C++, through the
# CMake package and through pkg-config; then checks that a game adding the
# source tree with add_subdirectory gets the library and nothing else.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
here=$(dirname "$0")

cmake --install "$build" --prefix "$prefix" >/dev/null
# The package offers the deliverables only, not the build's helper targets.
if grep -l nuv_ "$prefix"/lib*/cmake/NuvLib/*.cmake; then
  echo "the package exports internal targets"
  exit 1
fi
expected="NuvLib $(sed -n 's/^#define NUVLIB_VERSION_[A-Z]* \([0-9]*\).*/\1/p' "$source/include/NuvLib/Version.h" |
  paste -sd.), 1 args, Escape 256, Left 289, right button 1"

run() { # run GAME: it prints the expected line and ends with status 0
  local out
  out=$("$@")
  if [ "$out" != "$expected" ]; then
    echo "$1 printed '$out', not '$expected'"
    exit 1
  fi
}

cmake -S "$here" -B "$work/installed" -G Ninja -DNUV_MODE=installed \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
grep -q "NuvLib version 0.1" "$work/configure.log"
cmake --build "$work/installed" >/dev/null
for game in game_c game_cpp game_linux; do
  run "$work/installed/$game"
done

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig:$prefix/lib/$(gcc -print-multiarch)/pkgconfig
libdir=$(pkg-config --variable=libdir NuvLib)
# shellcheck disable=SC2046
cc -Wall -Wextra -Werror -o "$work/pc_game_c" "$here/game.c" $(pkg-config --cflags --libs NuvLib) \
  -Wl,-rpath,"$libdir"
# shellcheck disable=SC2046
c++ -Wall -Wextra -Werror -o "$work/pc_game_cpp" "$here/game.cpp" \
  $(pkg-config --cflags --libs NuvLib_Linux) -Wl,-rpath,"$libdir"
run "$work/pc_game_c"
run "$work/pc_game_cpp"

# Inside a game's tree the library needs no GoogleTest and builds no test,
# benchmark or demo.
cmake -S "$here" -B "$work/subdirectory" -G Ninja -DNUV_MODE=subdirectory \
  -DNUV_SOURCE_DIR="$source" >/dev/null
grep -q "^NuvLib_Linux: " <(ninja -C "$work/subdirectory" -t targets all) || {
  echo "no library in a game's tree"
  exit 1
}
programs=$(ninja -C "$work/subdirectory" -t targets all | sed -n 's/: [A-Z]*_EXECUTABLE_LINKER.*//p' |
  sort | paste -sd' ')
if [ "$programs" != "game_c game_cpp" ]; then
  echo "a game's tree builds these programs: $programs"
  exit 1
fi
echo "package ok"
