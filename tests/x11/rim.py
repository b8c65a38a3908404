#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Reads a binary PPM (P6) of the circle's box on stdin and checks the circle's
# outline: black, as many device pixels thick as argv[1] on all four sides,
# and the same mirrored left to right and top to bottom.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import ppm  # noqa: E402

image = ppm.Image(sys.stdin.buffer.read())
width, height, pixels = image.width, image.height, image.pixels


def black(x, y):
    if not (0 <= x < width and 0 <= y < height):
        return False
    i = 3 * (y * width + x)
    return pixels[i : i + 3] == b"\0\0\0"


points = [(x, y) for y in range(height) for x in range(width) if black(x, y)]
if not points:
    sys.exit("no outline")
left, right = min(p[0] for p in points), max(p[0] for p in points)
top, bottom = min(p[1] for p in points), max(p[1] for p in points)
mx, my = (left + right) // 2, (top + bottom) // 2


def run(x, y, dx, dy):
    n = 0
    while black(x + n * dx, y + n * dy):
        n += 1
    return n


sides = {"left": run(left, my, 1, 0), "right": run(right, my, -1, 0),
         "top": run(mx, top, 0, 1), "bottom": run(mx, bottom, 0, -1)}
expected = int(sys.argv[1])
if any(v != expected for v in sides.values()):
    sys.exit(f"outline thickness {sides}, not {expected} all round")
odd = sum(1 for (x, y) in points if not black(left + right - x, y) or not black(x, top + bottom - y))
if odd:
    sys.exit(f"{odd} outline pixels without their mirror image")
print(f"outline {expected} px on every side, {right - left + 1} px across")
