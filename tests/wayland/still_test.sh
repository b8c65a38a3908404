#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Under a headless compositor (mutter, kwin), the circle moves, bounces and
# stops as the bounce rule has it, drawn by the compositor in a subsurface:
# stopped inside the field at 400,280 (steps 4,2 from 256,288: it bounced off
# the bottom edge on the way) and across the left edge at -2,266 (steps -6,2),
# the subsurface showing it, and Qt painting it again when a widget is put
# on the field. Where screenshots can be had (Weston) subsurface_shot_test.sh
# compares the pixels. Skipped (77) where the compositor cannot start.
compositor=$1
still_form=$2
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/still.sh"
start_compositor "$compositor"

for case in "middle 400,280" "edge -2,266"; do
    read -r where expected <<<"$case"
    start_still 1 "$where"
    wait_line 1
    echo "$where: stopped at $(place_of 1), $(said 1)"
    [ "$(place_of 1)" = "$expected" ] || fail "$where: stopped at $(place_of 1), not $expected"
    [ "$(said 1)" = sub=1 ] || fail "$where: the subsurface did not draw the circle"
    echo qt >&3
    wait_line 2
    [ "$(said 2)" = sub=0 ] || fail "$where: Qt was not made to paint the circle"
    end_still
done
echo "PASS"
