#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Over the window the pointer is an arrow, not what the root window shows.
# The program sets the window's cursor only after it has asked for the map;
# with no window manager the window's own cursor is all there is between the
# two, so a window left with none would show the root's.
source "$(dirname "$0")/xsession.sh"
require_tool python3 python3
program=$1
image() { python3 "$(dirname "$0")/cursor_image.py"; }

xs_start_x
xdotool mousemove 5 5
root=$(image) || fail "no cursor image over the root window"
xs_launch "$program"
window=$(xs_find_window "Тиволан")
read -r cx cy cw ch < <(xs_geometry "$window")
echo "client at $cx,$cy size ${cw}x$ch; over the root: $root"
# The form's own background, clear of the field and the controls.
xdotool mousemove $((cx + 3)) $((cy + 3))
over_window() {
    got=$(image) && [ "$got" != "$root" ]
}
xs_wait_until 5 over_window || fail "over the window the cursor is the root's: $got"
read -r name width height xhot yhot _ <<<"$got"
echo "over the window: $got"
# An arrow points from its top left corner: a theme's, under one of the names
# Qt asks a theme for, or the core font's where no theme is installed ("-").
((xhot * 3 < width && yhot * 3 < height)) || fail "the cursor's hot spot $xhot,$yhot is no arrow's"
arrows=" left_ptr default top_left_arrow left_arrow - "
[[ $arrows == *" $name "* ]] || fail "the cursor is \"$name\""
echo "PASS"
