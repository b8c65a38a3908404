#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The circle on a real X screen at several scale factors: its outline is as
# thick on every side, a whole number of device pixels, with no blended colour
# in the circle's box. A factor no screen can show the window at is left aside
# with a one-line notice, and the window opens as at no factor.
source "$(dirname "$0")/xsession.sh"
require_tool python3 python3
program=$1

# scale  outline thickness in device pixels
cases=("1 1" "1.5 2" "2 2")
for row in "${cases[@]}"; do
    read -r scale thickness <<<"$row"
    xs_start_x 1920x1200
    xs_start_wm
    xs_launch env QT_SCALE_FACTOR="$scale" "$program"
    window=$(xs_find_window "Тиволан")
    read -r cx cy _ _ < <(xs_geometry "$window")
    # The circle's box: at 256,288 in the field, which is at 8,8 in the client.
    box=$(awk -v s="$scale" -v x="$cx" -v y="$cy" 'BEGIN {
        printf "%dx%d+%d+%d", int(321 * s) - int(256 * s), int(353 * s) - int(288 * s),
            x + int((8 + 256) * s), y + int((8 + 288) * s) }')
    # The first frame may still be on its way: wait until the box shows the circle.
    ok=""
    for _ in $(seq 50); do
        xs_screenshot "$XS_TMP/shot.png"
        /usr/bin/convert "$XS_TMP/shot.png" -crop "$box" +repage -depth 8 "ppm:$XS_TMP/box.ppm"
        if result=$(python3 "$(dirname "$0")/rim.py" "$thickness" <"$XS_TMP/box.ppm" 2>&1); then
            ok=yes
            break
        fi
        sleep 0.1
    done
    [ -n "$ok" ] || fail "at scale $scale: $result"
    colours=$(/usr/bin/convert "$XS_TMP/box.ppm" -unique-colors -depth 8 txt:- | grep -c '^[0-9]')
    [ "$colours" = 3 ] || fail "at scale $scale: $colours colours in the circle's box, not 3"
    echo "scale $scale: $result"
    kill "$XS_PID"
    wait "$XS_PID" 2>/dev/null || true
done
# The window's place and size with no factor, then with each bad one.
xs_start_x 1920x1200
xs_start_wm
xs_launch env -u QT_SCALE_FACTOR "$program"
window=$(xs_find_window "Тиволан")
plain=$(xs_geometry "$window")
kill "$XS_PID"
wait "$XS_PID" 2>/dev/null || true
for scale in -1 0 nan inf 1e-300 1e-4 10.5 1000; do
    xs_launch env QT_SCALE_FACTOR="$scale" "$program"
    window=$(xs_find_window "Тиволан")
    [ "$(xs_geometry "$window")" = "$plain" ] ||
        fail "at scale $scale: the window is at $(xs_geometry "$window"), not $plain"
    notice=$(grep -v '^QStandardPaths' "$XS_TMP/program.log")
    [ "$notice" = "tivolan: QT_SCALE_FACTOR=$scale is left aside: a scale factor must be a number from 0.1 to 10" ] ||
        fail "at scale $scale the program said: $notice"
    echo "scale $scale: left aside, the window as at no factor"
    kill "$XS_PID"
    wait "$XS_PID" 2>/dev/null || true
done
echo "PASS"
