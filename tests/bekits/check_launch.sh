#!/usr/bin/env bash
# check_launch.sh LAUNCHER INSTALLED-GAME: a program started by the launcher
# finds itself in /boot/apps, its volume at /NAME and its settings written to
# the root's boot/, with the current directory it was started in; an
# installed game finds its libraries through its $ORIGIN run path.
set -euo pipefail
launcher=$1
installed=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/root/GAMECD" "$dir/bin"
echo "from the CD" >"$dir/root/GAMECD/readme.txt"
cp "$(command -v sh)" "$dir/bin/game"
cd "$dir"
out=$("$launcher" --root "$dir/root" --volume GAMECD "$dir/bin/game" -c \
  'echo "$0"; readlink /proc/$$/exe; cat /GAMECD/readme.txt; mkdir -p /boot/home
   echo saved >/boot/home/prefs; pwd; printf "%s\n" "$BEKITS_VOLUMES" | head -2 | paste -sd" "')
expected="/boot/apps/game/game
/boot/apps/game/game
from the CD
$dir
/GAMECD GAMECD"
if [ "$out" != "$expected" ]; then
  printf 'got:\n%s\nexpected:\n%s\n' "$out" "$expected" >&2
  exit 1
fi
[ "$(cat "$dir/root/boot/home/prefs")" = saved ]
# Without a root it says how it is used.
! BEKITS_ROOT='' "$launcher" "$dir/bin/game" -c true 2>/dev/null
# Only the game's own directory is in /boot/apps; its ../lib is found still.
[ "$("$launcher" --root "$dir/root" "$installed")" = "found its library" ]
