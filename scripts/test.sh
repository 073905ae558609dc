#!/usr/bin/env bash
# Sets up a new machine and runs every test: a normal build, an ASan+UBSan
# build, a ThreadSanitizer build of the threaded tests, a short run of the
# fuzz targets, the whole project built and tested as 32-bit x86, and the
# hand-written drawing routines once more as 32-bit x86 without optimisation.
# Every phase runs even when an earlier one failed; the run ends with one
# line per phase and an overall verdict, and its exit status is 0 only when
# every phase passed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

jobs=${NUV_JOBS:-$(nproc)}  # NUV_JOBS: fewer parallel jobs on a shared machine
# The run's temporary files (the tests' own directories, and anything a
# program they start leaves behind) go into one directory, removed at the end.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/nuvlib-test.XXXXXX")
trap 'rm -rf "$run_tmp"' EXIT
export TMPDIR=$run_tmp

summary=()
failed=0
# phase NAME CONFIGURE-COMMAND -- CTEST-ARGS...: builds with the configure
# command's tree and runs ctest there; records one summary line.
phase() {
  local name=$1 dir=build/$1; shift
  local configure=()
  while [ "$1" != "--" ]; do configure+=("$1"); shift; done
  shift
  local start=$SECONDS log=$dir/ctest.log line
  echo "=== $name: build ($dir)"
  if ! "${configure[@]}" -B "$dir" -G Ninja >/dev/null || ! cmake --build "$dir" -j"$jobs"; then
    summary+=("$(printf '%-8s FAILED to build' "$name")")
    failed=1
    return
  fi
  echo "=== $name: tests"
  # The slowest test (a fuzz target's fixed run) takes about 20 s: a hung
  # test is ended after 2 minutes rather than holding up the run for 10.
  (cd "$dir" && ctest --output-on-failure --no-tests=error --timeout 120 -j"$jobs" "$@") 2>&1 |
    tee "$log"
  local status=${PIPESTATUS[0]}
  # ctest counts a skipped test without its reason: each one's says why.
  awk '/^\[ RUN      \] / { test = $4 } skip { print "  skipped " test ": " $0; skip = 0 }
       /: Skipped$/ { skip = 1 }' "$dir"/Testing/Temporary/LastTest*.log 2>/dev/null | sort -u
  line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    summary+=("$(printf '%-8s passed  %s (%ds)' "$name" "${line:-no summary}" $((SECONDS - start)))")
  else
    summary+=("$(printf '%-8s FAILED  %s (%ds)' "$name" "${line:-ctest failed}" $((SECONDS - start)))")
    failed=1
  fi
}

# The normal build and the clang one below treat a compiler warning as an
# error: the tree builds warning-free with both compilers.
phase normal cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON --

ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  phase asan cmake -S . -DCMAKE_BUILD_TYPE=Debug -DNUV_SANITIZE=address,undefined \
  -DNUV_BUILD_BENCH=OFF --

TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  phase tsan cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_SANITIZE=thread \
  -DNUV_BUILD_BENCH=OFF -DNUV_BUILD_EXAMPLES=OFF -- -L threads

# Everything built with clang (tests, benchmarks and examples included, so
# that clang sees every file), running the fuzz targets.
phase fuzz cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DNUV_BUILD_FUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -- -L fuzz

# Everything as 32-bit x86, the processors BeOS and QNX ran on.
phase i386 cmake -S . -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_BUILD_BENCH=OFF --

# The drawing routines and their tests at -O0, where the asm's operands land
# in other registers (a project of its own).
phase i386-O0 cmake -S tests/i386 --

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
if [ "$failed" -eq 0 ]; then
  echo "ALL PHASES PASSED"
else
  echo "SOME PHASES FAILED"
fi
exit "$failed"
