#!/usr/bin/env bash
# check_package.sh BUILD_DIR SOURCE_DIR DELIVERABLE...: installs the built
# library into a temporary prefix and builds a game against each deliverable,
# in C and C++, through the CMake package and through pkg-config, with the
# build's own toolchain and flags (a 32-bit build's games are 32-bit); runs
# each; then checks that a game adding the source tree with add_subdirectory
# gets the library and nothing else.
set -euo pipefail
build=$1
source=$2
shift 2
deliverables=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
here=$(dirname "$0")
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
toolchain=$(cache CMAKE_TOOLCHAIN_FILE)
cmake_args=(-G Ninja ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"})
read -ra cflags <<<"$(cache CMAKE_C_FLAGS)"
read -ra cxxflags <<<"$(cache CMAKE_CXX_FLAGS)"

cmake --install "$build" --prefix "$prefix" >/dev/null
# The package offers the deliverables only, not the build's helper targets.
if grep -l nuv_ "$prefix"/lib*/cmake/NuvLib/*.cmake; then
  echo "the package exports internal targets"
  exit 1
fi
version=$(sed -n 's/^#define NUVLIB_VERSION_[A-Z]* \([0-9]*\).*/\1/p' "$source/include/NuvLib/Version.h" |
  paste -sd.)

run() { # run PLATFORM GAME: it names its platform and ends with status 0
  local expected="NuvLib $version for $1, 1 args, Escape 256, Left 289, right button 1" out
  local launcher=()
  # A BeOS game runs as the README says: on the kits' file system, from /boot/apps.
  [ "$1" != BeOS ] || launcher=("$prefix/bin/bekits-launch" --root "$work/beos-root")
  out=$("${launcher[@]}" "$2")
  if [ "$out" != "$expected" ]; then
    echo "$2 printed '$out', not '$expected'"
    exit 1
  fi
}

cmake -S "$here" -B "$work/installed" "${cmake_args[@]}" -DNUV_MODE=installed \
  -DNUV_DELIVERABLES="$(IFS=';'; echo "${deliverables[*]}")" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
grep -q "NuvLib version 0.1" "$work/configure.log"
cmake --build "$work/installed" >/dev/null
run Linux "$work/installed/game_c"
run Linux "$work/installed/game_cpp"

multiarch=$(${CC:-cc} "${cflags[@]}" -print-multiarch)
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig:$prefix/lib/$multiarch/pkgconfig
for platform in "${deliverables[@]}"; do
  run "$platform" "$work/installed/game_c_$platform"
  run "$platform" "$work/installed/game_cpp_$platform"
  libdir=$(pkg-config --variable=libdir "NuvLib_$platform")
  # shellcheck disable=SC2046
  cc "${cflags[@]}" -Wall -Wextra -Werror -o "$work/pc_game_c_$platform" "$here/game.c" \
    $(pkg-config --cflags --libs "NuvLib_$platform") -Wl,-rpath,"$libdir"
  # shellcheck disable=SC2046
  c++ "${cxxflags[@]}" -Wall -Wextra -Werror -o "$work/pc_game_cpp_$platform" "$here/game.cpp" \
    $(pkg-config --cflags --libs "NuvLib_$platform") -Wl,-rpath,"$libdir"
  run "$platform" "$work/pc_game_c_$platform"
  run "$platform" "$work/pc_game_cpp_$platform"
done
# The host's name stands for the Linux deliverable.
[ "$(pkg-config --libs NuvLib)" = "$(pkg-config --libs NuvLib_Linux)" ]

# Inside a game's tree the library needs no GoogleTest and builds no test,
# benchmark or demo.
cmake -S "$here" -B "$work/subdirectory" "${cmake_args[@]}" -DNUV_MODE=subdirectory \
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
