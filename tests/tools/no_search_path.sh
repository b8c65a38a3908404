#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# no_search_path.sh BINARY...: fails if a binary carries a library search path
# of its own (RPATH or RUNPATH). None needs one; an empty entry in one is the
# current folder, searched for every library at every start.
set -euo pipefail
status=0
for binary in "$@"; do
    if paths=$(readelf -d "$binary" | grep -E '\((RPATH|RUNPATH)\)'); then
        echo "$binary: $paths" >&2
        status=1
    fi
done
exit $status
