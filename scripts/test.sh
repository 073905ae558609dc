#!/usr/bin/env bash
# Sets up a new machine and runs every test: a normal build, an ASan+UBSan
# build, a ThreadSanitizer build of the threaded tests, a short run of the
# fuzz targets, and the drawing tests built as 32-bit x86.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
build() { # build NAME CMAKE-ARGS...
  local dir=build/$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}
check() { # check NAME CTEST-ARGS...
  local dir=build/$1; shift
  echo "=== tests: $dir"
  (cd "$dir" && ctest --output-on-failure --no-tests=error --timeout 600 -j"$jobs" "$@")
}

build normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
check normal

build asan -DCMAKE_BUILD_TYPE=Debug -DNUV_SANITIZE=address,undefined -DNUV_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 check asan

build tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_SANITIZE=thread -DNUV_BUILD_BENCH=OFF -DNUV_BUILD_EXAMPLES=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 check tsan -L threads

build fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DNUV_BUILD_FUZZ=ON -DNUV_BUILD_TESTS=OFF -DNUV_BUILD_BENCH=OFF -DNUV_BUILD_EXAMPLES=OFF
check fuzz -L fuzz

# The drawing routines and their tests as 32-bit x86 (a project of its own).
cmake -S tests/i386 -B build/i386 -G Ninja >/dev/null
cmake --build build/i386 -j"$jobs"
check i386
