#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The server-drawn shape (server_sprite_test) on Xvfb with openbox, at the
# scale factors 1, 1.5 and 2, and on a 16-bit screen, where Qt paints it.
source "$(dirname "$0")/xsession.sh"
binary=$1
# scale, screen depth
for row in "1 24" "1.5 24" "2 24" "1 16"; do
    read -r scale depth <<<"$row"
    xs_start_x 1920x1200 "$depth"
    xs_start_wm
    echo "scale $scale, depth $depth"
    unusable=()
    [ "$depth" = 24 ] || unusable=(SERVER_SPRITE_UNUSABLE=1)
    env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "${unusable[@]}" "$binary" ||
        fail "at scale $scale, depth $depth"
    for pid in "${XS_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    XS_PIDS=()
done
