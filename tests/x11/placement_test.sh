#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Where the window opens under openbox on screens of several sizes and scale
# factors: at its place where it fits, else moved just enough to be all on the
# screen; where it is larger than the screen, at the screen's top with its
# right edge (the close button) at the screen's right.
source "$(dirname "$0")/xsession.sh"
program=$1

# screen  scale  expected frame ("x y width height"), or "far edges" where the
# frame, moved no further than needed, must end exactly at the screen's right
# and bottom edges (starting left of the screen where it is wider), or "right edge" where it must end exactly at the right one
# (wider than the screen, or moved sideways only) and be on the screen from
# top to bottom. At a scale other than 1 logical pixels cannot name every
# screen pixel and the frame's margins are not scaled: exact all the same.
cases=(
    "1280x1024 1   292 173 732 479"
    "800x600   1   68 121 732 479"
    "700x400   1   -32 0 732 479"
    "1600x1000 2   far edges"
    "1024x768  1.5 far edges"
    "1280x1024 1.5 right edge"
    "1280x1024 2   right edge"
)
for row in "${cases[@]}"; do
    read -r screen scale expected <<<"$row"
    xs_start_x "$screen"
    xs_start_wm
    xs_launch env QT_SCALE_FACTOR="$scale" "$program"
    window=$(xs_find_window "Тиволан")
    read -r fx fy fw fh < <(xs_geometry "$(xs_frame_of "$window")")
    sw=${screen%x*} sh=${screen#*x}
    case $expected in
        "far edges")
            (((fx >= 0 || fw > sw) && fy >= 0 && fx + fw == sw && fy + fh == sh)) ||
                fail "$screen at scale $scale: frame $fx,$fy ${fw}x$fh does not end at the far edges"
            ;;
        "right edge")
            ((fy >= 0 && fy + fh <= sh && fx + fw == sw)) ||
                fail "$screen at scale $scale: frame $fx,$fy ${fw}x$fh does not end at the screen's right"
            ;;
        *)
            [ "$fx $fy $fw $fh" = "$expected" ] ||
                fail "$screen at scale $scale: frame $fx,$fy ${fw}x$fh, not $expected"
            ;;
    esac
    echo "$screen at scale $scale: frame $fx,$fy ${fw}x$fh"
    kill "$XS_PID"
    wait "$XS_PID" 2>/dev/null || true
done
echo "PASS"
