#!/usr/bin/env bash
# check_exports.sh LIBRARY LISTDIR: the dynamic symbols LIBRARY defines,
# demangled, must be exactly the lines of the *.txt files in LISTDIR.
set -euo pipefail
lib=$1 listdir=$2
expected=$(mktemp) actual=$(mktemp)
trap 'rm -f "$expected" "$actual"' EXIT
cat "$listdir"/*.txt | sed '/^#/d;/^$/d' | LC_ALL=C sort -u > "$expected"
# The linker's own section markers are not part of the interface.
nm -D --defined-only -C "$lib" | cut -d' ' -f3- |
  grep -vxE '_init|_fini|_edata|_end|__bss_start' | LC_ALL=C sort -u > "$actual"
if ! diff -u "$expected" "$actual" | sed -e 's/^-\([^-]\)/missing: \1/' -e 's/^+\([^+]\)/stray:   \1/'; then
  exit 1
fi
echo "exports match: $(wc -l < "$expected") names"
