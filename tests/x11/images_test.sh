#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# How the frames reach the X server, as the user gets them: by default, and
# with QT_XCB_NO_MITSHM=0, through MIT-SHM (a shared-memory segment mapped
# into the program); with QT_XCB_NO_MITSHM=1 over the connection (none).
# Every way the window shows the same picture at rest, and while the circle
# moves every screenshot shows one whole disc, with no trail and no piece of
# another frame. The manual page says the same.
source "$(dirname "$0")/xsession.sh"
program=$1

xs_start_x
xs_start_wm
xdotool mousemove 0 0

# Shared-memory images mapped by process $1: the X server's memfd segments or
# System V ones.
segments() { grep -cE 'memfd:xorg|/SYSV' "/proc/$1/maps" || true; }
look() { xwd -silent -id "$window" | /usr/bin/convert xwd:- -depth 8 "png:$1"; }
# The field of shot $1: "navy-pixels WxH+X+Y" of the disc.
disc() {
    /usr/bin/convert "$1" -crop "705x385+8+8" +repage -fill white +opaque "rgb(0,0,128)" \
        -fill black -opaque "rgb(0,0,128)" -negate -format '%[fx:round(mean*w*h)] %@' info:
}

# run MODE: the program with the images of MODE (default, asked: shared
# memory asked for with 0, connection: turned off with 1); leaves its picture
# at rest in $XS_TMP/MODE.png.
run() {
    local mode=$1 shot=$XS_TMP/$1.png still moving i count
    case $mode in
        asked) QT_XCB_NO_MITSHM=0 xs_launch "$program" ;;
        connection) QT_XCB_NO_MITSHM=1 xs_launch "$program" ;;
        *) xs_launch "$program" ;;
    esac
    local pid=$XS_PID
    window=$(xs_find_window "Тиволан")
    # At rest: the circle is painted and two shots in a row are the same.
    local previous=$XS_TMP/previous.png
    rm -f "$previous"
    painted() {
        look "$shot" && [ "$(disc "$shot" | cut -d' ' -f1)" -gt 1000 ] && [ -e "$previous" ] &&
            [ "$(/usr/bin/compare -metric AE "$previous" "$shot" null: 2>&1)" = 0 ] ||
            { cp "$shot" "$previous" 2>/dev/null; false; }
    }
    xs_wait_until 10 painted || fail "$mode: the window at rest is not painted"
    count=$(segments "$pid")
    case $mode in
        connection) [ "$count" = 0 ] ||
            fail "$count shared-memory images mapped: $(grep -E 'memfd|SYSV' "/proc/$pid/maps")" ;;
        *) [ "$count" -ge 1 ] || fail "$mode: no shared-memory image is mapped" ;;
    esac
    still=$(disc "$shot")
    [ "${still%% *}" -gt 1000 ] || fail "$mode: no circle in the field ($still)"
    # Steps 4 and 3 in the first two edits: the ticks already run. With these
    # the circle meets each edge exactly (Left 256, 640, 0; Top 288, 321, 0:
    # past the edge only by its outline), so every screenshot holds the whole
    # disc; with 5 it passes the left edge by 4 pixels and is cut off there.
    xdotool mousemove --window "$window" 270 426 click 1 && xdotool type 4
    xdotool mousemove --window "$window" 380 426 click 1 && xdotool type 3
    xdotool mousemove 0 0
    local moved=0 last=""
    for i in $(seq 12); do
        look "$XS_TMP/moving.png"
        moving=$(disc "$XS_TMP/moving.png")
        # The same disc, wherever it is: as many navy pixels, a box as big.
        [ "${moving%% *}" = "${still%% *}" ] && [ "${moving#* }" != "" ] &&
            [ "$(echo "${moving#* }" | cut -d+ -f1)" = "$(echo "${still#* }" | cut -d+ -f1)" ] ||
            fail "$mode: frame $i shows '$moving', the disc at rest is '$still'"
        [ "$moving" = "$last" ] || moved=$((moved + 1))
        last=$moving
    done
    [ "$moved" -ge 6 ] || fail "$mode: the circle moved on only $moved of 12 screenshots"
    echo "$mode: $count segments; at rest $still; moving, one whole disc on 12 screenshots"
    kill -TERM "$pid"
    xs_wait_exit "$pid" 5
    [ "$XS_EXIT" = 0 ] || fail "$mode: exit code $XS_EXIT after SIGTERM"
}

unset QT_XCB_NO_MITSHM
run default
run asked
run connection
for mode in asked connection; do
    diff=$(/usr/bin/compare -metric AE "$XS_TMP/default.png" "$XS_TMP/$mode.png" null: 2>&1) || true
    [ "$diff" = 0 ] || fail "the window at rest differs by $diff pixels between default and $mode"
done

# The manual page says what was seen: shared memory where nothing is set,
# the connection with 1, and 0 as "use it".
manual="$(dirname "$0")/../../data/tivolan.1"
entry=$(awk '/^\.B QT_XCB_NO_MITSHM/ {on = 1; next} on && /^\.(TP|SH)/ {exit} on' "$manual" | tr '\n' ' ')
[[ $entry == *"through shared memory"*"where the server offers it"* &&
   $entry == *"Set to 1 to send the images over the connection"* &&
   $entry == *"0 reads as"*"use shared memory"* && $entry != *"keeps it off"* ]] ||
    fail "the manual page's QT_XCB_NO_MITSHM says otherwise: $entry"
echo "manual page: shared memory by default, the connection with 1"
echo "PASS"
