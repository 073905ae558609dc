#!/usr/bin/env bash
# check_format.sh SOURCE_DIR: every C and C++ file is as clang-format leaves it.
set -euo pipefail
cd "$1"
find core drawing display sound qnx beos platform include tests examples bench fuzz \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
  xargs -0 clang-format --dry-run --Werror
echo "format ok"
