#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# A connection to the compositor handed over by the parent (WAYLAND_SOCKET,
# as a compositor starting its own clients gives it), with neither
# WAYLAND_DISPLAY nor DISPLAY set: the window comes up on that connection,
# and SIGTERM ends the program with code 0.
compositor=$1
program=$2
source "$(dirname "$0")/session.sh"
require_tool python3 python3
start_compositor "$compositor"

# SIGTERM comes as soon as the window's first commit is seen, while the
# compositor's answer to that frame may be arriving: ending must not race it,
# so the whole start and end is done a few times.
for round in 1 2 3 4 5; do
    : >"$tmp/client.log"
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
        python3 "$(dirname "$0")/../tools/mute_server.py" --handed "connect=$XDG_RUNTIME_DIR/$socket" \
        "$program" 2>"$tmp/client.log" &
    client=$!
    pids+=("$client")
    wait_for_log 'wl_surface[@#][0-9]+\.commit' ||
        fail "the window did not come up (round $round): $(grep -v '^\[' "$tmp/client.log" | tail -n 5)"
    ! grep -v '^\[' "$tmp/client.log" | grep -q . ||
        fail "the program said (round $round): $(grep -v '^\[' "$tmp/client.log" | head -n 5)"
    end_client
done
echo "WAYLAND_SOCKET handed over: the window came up under $compositor, and SIGTERM ended it"
echo "PASS"
