#!/usr/bin/env bash
# Where the window opens under openbox on screens of several sizes and scale
# factors: at its place where it fits, else moved just enough to be all on the
# screen; where it is larger than the screen, at the screen's top with its
# right edge (the close button) at the screen's right.
source "$(dirname "$0")/xsession.sh"
program=$1

# screen  scale  expected frame ("x y width height"), or "on screen" where only
# the whole frame on the screen, moved no further than needed, is asked, or
# "at the right" where a frame wider than the screen is asked to end at the
# screen's right edge (within rounding) and to be on it from top to bottom.
cases=(
    "1280x1024 1 292 173 732 479"
    "800x600   1 68 121 732 479"
    "700x400   1 -32 0 732 479"
    "1600x1000 2 on screen"
    "1280x1024 2 at the right"
)
for row in "${cases[@]}"; do
    read -r screen scale expected <<<"$row"
    xs_start_x "$screen"
    xs_start_wm
    xs_launch env QT_SCALE_FACTOR="$scale" "$program"
    window=$(xs_find_window "Тиволан")
    read -r fx fy fw fh < <(xs_geometry "$(xs_frame_of "$window")")
    sw=${screen%x*} sh=${screen#*x}
    if [ "$expected" = "on screen" ]; then
        ((fx >= 0 && fy >= 0 && fx + fw <= sw && fy + fh <= sh)) ||
            fail "$screen at scale $scale: frame $fx,$fy ${fw}x$fh is not all on the screen"
        # Moved as little as needed: it ends within a few pixels of the far
        # edges (the frame's size in layout pixels is rounded at this scale).
        ((sw - (fx + fw) <= 4 && sh - (fy + fh) <= 8)) ||
            fail "$screen at scale $scale: frame $fx,$fy ${fw}x$fh moved further than needed"
    elif [ "$expected" = "at the right" ]; then
        ((fy >= 0 && fy + fh <= sh && fx + fw <= sw && sw - (fx + fw) <= 4)) ||
            fail "$screen at scale $scale: frame $fx,$fy ${fw}x$fh does not end at the screen's right"
    else
        [ "$fx $fy $fw $fh" = "$expected" ] ||
            fail "$screen at scale $scale: frame $fx,$fy ${fw}x$fh, not $expected"
    fi
    echo "$screen at scale $scale: frame $fx,$fy ${fw}x$fh"
    kill "$XS_PID"
    wait "$XS_PID" 2>/dev/null || true
done
echo "PASS"
