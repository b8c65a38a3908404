#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Under headless Weston, the circle the compositor draws in a subsurface is
# pixel for pixel what Qt paints: the circle is stopped inside the field or
# across its left edge (cropped there), the screen is shot, Qt is made to
# paint the circle itself, and the screen is shot again; both must be equal,
# at scales 1, 1.5 and 2. The subsurface must have drawn the first shot (the
# places are whole device pixels at 1.5 too). Skipped (77) where Weston
# cannot start.
still_form=$1
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/still.sh"
require_tool weston-screenshooter weston
require_tool convert imagemagick
require_tool /usr/bin/compare imagemagick
require_tool python3 python3
start_compositor weston

# Takes a screenshot into $tmp/$1.ppm, less the shell's panel (its clock).
screenshot() {
    (cd "$tmp" && WAYLAND_DISPLAY="$socket" weston-screenshooter >/dev/null 2>&1) ||
        fail "weston-screenshooter could not take the $1"
    convert "$tmp"/wayland-screenshot*.png -crop 1280x984+0+40 +repage "$tmp/$1.ppm" ||
        fail "convert could not read the $1"
    rm -f "$tmp"/wayland-screenshot*.png
}

# The desktop settled first (Weston fades it in): two screenshots alike.
previous=""
for _ in $(seq 50); do
    screenshot desktop
    now=$(md5sum <"$tmp/desktop.ppm")
    [ "$now" = "$previous" ] && break
    previous=$now
    sleep 0.1
done

# same SHOT SHOT: fails unless the two are alike, pixel for pixel.
same() {
    cmp -s "$tmp/$1.ppm" "$tmp/$2.ppm" && return 0
    fail "scale $scale, $place: $(/usr/bin/compare -metric AE "$tmp/$1.ppm" "$tmp/$2.ppm" null: 2>&1) pixels differ between the $1 and the $2 shot"
}
# window_width SHOT: the width of what differs from the bare desktop.
window_width() {
    python3 - "$tmp/desktop.ppm" "$tmp/$1.ppm" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["TESTS"], "tools"))
import ppm
desktop, shot = ppm.read(sys.argv[1]), ppm.read(sys.argv[2])
xs = [x for y in range(shot.height) for x in range(shot.width) if shot.at(x, y) != desktop.at(x, y)]
print(max(xs) - min(xs) + 1 if xs else 0)
PY
}
export TESTS="$(dirname "$0")/.."

for scale in 1 1.5 2; do
    for place in middle edge; do
        start_still "$scale" "$place"
        wait_line 1
        read -r _ sub left top < <(sed -n 1p "$tmp/out")
        screenshot compositor
        echo qt >&3
        wait_line 2
        read -r _ after _ < <(sed -n 2p "$tmp/out")
        # Once Qt's frame is on the screen.
        sleep 0.3
        screenshot qt
        end_still
        navy=$(convert "$tmp/qt.ppm" -fill white +opaque '#000080' -fill black -opaque '#000080' \
               -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)
        [ "$navy" -ge 1000 ] || fail "scale $scale, $place: no circle on the screen ($navy navy pixels)"
        echo "scale $scale, $place: circle at $left,$top, $sub; $navy navy pixels"
        [ "${sub}" = "sub=1" ] ||
            fail "scale $scale, $place: the subsurface did not draw the circle"
        [ "$after" = "sub=0" ] || fail "scale $scale, $place: Qt was not made to paint the circle"
        same compositor qt
    done
done
# Never stale after a resize: the window made narrower than the circle's place
# shows nothing of the circle beyond its edge, then a frame there is Qt's
# picture too.
start_still 1 middle
wait_line 1
[ "$(said 1)" = sub=1 ] || fail "narrow: the subsurface did not draw the circle"
echo narrow >&3
wait_line 2
sleep 0.3
screenshot narrowed
width=$(window_width narrowed)
echo "narrowed: $width pixels wide on the screen, $(said 2)"
[ "$width" = 460 ] || fail "narrowed to 460, the window and what it shows are $width wide"
echo nudge >&3
wait_line 3
sleep 0.3
screenshot nudged
echo qt >&3
wait_line 4
sleep 0.3
screenshot qt
end_still
same nudged qt
[ "$(window_width nudged)" = 460 ] || fail "the circle shows beyond the narrowed window"
echo "PASS"
