#!/usr/bin/env bash
# check_declarations.sh PLATFORM INCLUDEDIR LISTDIR: every function and
# global that a game built for PLATFORM (Linux, QNX or BeOS) sees declared in
# the public headers is exported by that deliverable (the *.txt files in
# LISTDIR), so that a missing one is a compile error naming it rather than an
# "undefined reference" at link time.
set -euo pipefail
platform=$1 include=$2 listdir=$3
headers='#include <NuvLib.h>'
case $platform in
  QNX) defines=(-DNUV_PLATFORM_QNX) headers+=$'\n#include <NuvLib/QNX.h>' ;;
  BeOS) defines=(-DNUV_PLATFORM_BEOS) headers+=$'\n#include <NuvLib/BeOS.h>' ;;
  *) defines=() ;;
esac
# The names a preprocessed header declares with the export attribute.
declared() { # declared LANGUAGE
  printf '%s\n' "$headers" | ${CC:-cc} -x "$1" -E -P "${defines[@]}" -I"$include" - |
    tr '\n' ' ' | tr ';{}' '\n\n\n' | grep -F 'visibility("default")' |
    sed -E 's/\(\*?(Nuv_[A-Za-z0-9_]+)\)/ \1 /; s/^.*[^A-Za-z0-9_](Nuv_[A-Za-z0-9_]+) *(\(.*)?$/\1/' |
    grep -E '^Nuv_' || true
}
# C names as listed, and for C++ members the class too.
exported=$(cat "$listdir"/*.txt | sed '/^#/d;/^$/d;s/(.*//;p;s/::.*//' | LC_ALL=C sort -u)
missing=$( { declared c; declared c++; } | LC_ALL=C sort -u | LC_ALL=C comm -23 - <(echo "$exported"))
if [ -n "$missing" ]; then
  echo "declared for $platform but not exported by NuvLib_$platform:"
  echo "$missing"
  exit 1
fi
echo "every declaration for $platform is exported"
