#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The server-drawn shape (server_sprite_test) on Xvfb with openbox, at the
# scale factors 1, 1.5 and 2.
source "$(dirname "$0")/xsession.sh"
binary=$1
for scale in 1 1.5 2; do
    xs_start_x 1920x1200
    xs_start_wm
    echo "scale $scale"
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$binary" || fail "at scale $scale"
    for pid in "${XS_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    XS_PIDS=()
done
