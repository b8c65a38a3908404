#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Runs a command as on a small laptop doing other work: pinned to two cores
# (BUSY_CORES, 0,1 unless given), with a busy loop on each of them beside it.
# The suite must pass so: tests/tools/busy_cores.sh scripts/test
set -euo pipefail
cores=${BUSY_CORES:-0,1}
loops=()
stop_loops() { for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_loops EXIT
IFS=, read -r -a list <<<"$cores"
for core in "${list[@]}"; do
    taskset -c "$core" sh -c 'while :; do :; done' &
    loops+=($!)
done
status=0
taskset -c "$cores" "$@" || status=$?
exit "$status"
