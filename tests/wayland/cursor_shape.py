#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Tells the pointer's shape from two screenshots of the same place, one with
# the pointer away and one with it at X, Y (in the pictures' pixels), as a
# compositor that draws the cursor itself shows it. Prints "arrow" (the shape
# hangs from its tip at the pointer), "horizontal" or "vertical" (a double
# arrow centred on it, a fifth wider or taller than its other way),
# "diagonal" (centred, neither), or
# "none", and the box of changed pixels: "SHAPE WxH+LEFT+TOP".
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import ppm  # noqa: E402


def main():
    away, there = ppm.read(sys.argv[1]), ppm.read(sys.argv[2])
    x, y = int(sys.argv[3]), int(sys.argv[4])
    xs, ys = [], []
    for j in range(there.height):
        for i in range(there.width):
            a, b = away.at(i, j), there.at(i, j)
            if sum(abs(p - q) for p, q in zip(a, b)) > 30:
                xs.append(i)
                ys.append(j)
    if not xs:
        print("none 0x0+0+0")
        return 0
    left, top, right, bottom = min(xs), min(ys), max(xs), max(ys)
    w, h = right - left + 1, bottom - top + 1
    if x - left <= 4 and y - top <= 4:
        shape = "arrow"
    elif 5 * w >= 6 * h:
        shape = "horizontal"
    elif 5 * h >= 6 * w:
        shape = "vertical"
    else:
        shape = "diagonal"
    print(f"{shape} {w}x{h}+{left}+{top}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
