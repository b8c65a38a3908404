#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Compares two screenshots of a compositor's screen, the bare desktop and then
# the program's window on it, and checks the window as a user sees it: outer
# size WIDTH x HEIGHT, nothing of the desktop showing through it, and one title
# bar above the client area with the program's icon, a title in the middle and
# three buttons at the right.
#   frame_shot.py DESKTOP.ppm WINDOW.ppm WIDTH HEIGHT
import os
import sys
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import ppm  # noqa: E402

PANEL = 40  # the desktop shell's panel at the top, whose clock may change
FIELD = (0, 255, 255)  # the field, and the icon's background
FIELD_OFFSET = 9  # the field inside its bevel, in the client area


def fail(message):
    sys.exit(f"FAIL: {message}")


def luminance(p):
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000


def main():
    desktop, shot = ppm.read(sys.argv[1]), ppm.read(sys.argv[2])
    width, height = int(sys.argv[3]), int(sys.argv[4])
    if (desktop.width, desktop.height) != (shot.width, shot.height):
        fail("the screenshots differ in size")

    # The window: where the screen differs from the bare desktop.
    changed = [(x, y) for y in range(PANEL, shot.height) for x in range(shot.width)
               if shot.at(x, y) != desktop.at(x, y)]
    if not changed:
        fail("no window on the screen")
    left, right = min(p[0] for p in changed), max(p[0] for p in changed) + 1
    top, bottom = min(p[1] for p in changed), max(p[1] for p in changed) + 1
    print(f"window at {left},{top}, {right - left} x {bottom - top}")
    if (right - left, bottom - top) != (width, height):
        fail(f"outer size {right - left} x {bottom - top}, not {width} x {height}")
    through = sum(1 for y in range(top, bottom) for x in range(left, right)
                  if shot.at(x, y) == desktop.at(x, y))
    if through:
        fail(f"the desktop shows through {through} pixels of the window")

    # The client area: the field inside its bevel, 9 pixels in.
    field = next(((x, y) for y in range(top, bottom) for x in range(left, right)
                  if shot.at(x, y) == FIELD and shot.at(x + 20, y + 20) == FIELD
                  and shot.at(x + 100, y) == FIELD), None)
    if field is None:
        fail("no field in the window")
    client_top = field[1] - FIELD_OFFSET
    bar = client_top - top
    print(f"client area from {field[0] - FIELD_OFFSET - left},{bar}; above it {bar} rows")
    if not 18 <= bar <= 40:
        fail(f"{bar} rows above the client area: not one title bar")

    # Ink: what stands out from the bar's own colour, row by row.
    rows = range(top, client_top)
    background = {y: Counter(shot.at(x, y) for x in range(left, right)).most_common(1)[0][0]
                  for y in rows}

    def ink_columns(x0, x1):
        return [x for x in range(x0, x1) if any(
            abs(luminance(shot.at(x, y)) - luminance(background[y])) > 40 for y in rows)]

    title = ink_columns(left + width // 3, left + 2 * width // 3)
    if len(title) < 25:
        fail(f"no title in the middle of the bar ({len(title)} columns of ink)")
    centre = (min(title) + max(title)) / 2 - left
    print(f"title: {len(title)} columns of ink, centred at {centre:.0f} of {width}")
    if abs(centre - width / 2) > 60:
        fail("the title is not in the middle of the bar")

    buttons = ink_columns(left + width - 100, right)
    runs = sum(1 for i, x in enumerate(buttons) if i == 0 or x != buttons[i - 1] + 1)
    print(f"buttons: {runs} groups of ink at the right")
    if runs < 3:
        fail(f"{runs} buttons at the right of the bar, not 3")

    icon = sum(1 for y in rows for x in range(left, left + 48) if shot.at(x, y) == FIELD)
    if icon < 20:
        fail("no icon at the left of the bar")
    print(f"icon: {icon} pixels of its colour")
    print("the frame is whole")


main()
