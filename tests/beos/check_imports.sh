#!/usr/bin/env bash
# check_imports.sh LIBRARY: the BeOS deliverable locks with the kits' own
# primitives; BeOS R5 has no POSIX mutexes, condition variables or
# read-write locks, so LIBRARY must import none.
set -euo pipefail
if nm -D --undefined-only "$1" | grep -E ' pthread_(mutex|cond|rwlock|spin)'; then
  echo "imports of POSIX locks above" >&2
  exit 1
fi
