#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# no_search_path.sh BINARY...: fails if a binary carries a library search path
# of its own (RPATH or RUNPATH), or cannot be read. None needs one; an empty
# entry in one is the current folder, searched for every library at every start.
set -euo pipefail
source "$(dirname "$0")/require.sh"
require_tool readelf binutils
[ $# -gt 0 ] || { echo "no_search_path.sh: no binary given" >&2; exit 1; }
status=0
for binary in "$@"; do
    if ! dynamic=$(readelf -d "$binary" 2>&1); then
        echo "$binary: cannot be read: $dynamic" >&2
        status=1
    elif paths=$(grep -E '\((RPATH|RUNPATH)\)' <<<"$dynamic"); then
        echo "$binary: $paths" >&2
        status=1
    fi
done
exit $status
