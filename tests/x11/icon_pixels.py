#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Reads `xprop -len N -notype 32c _NET_WM_ICON` on stdin and checks every image in it
# shows the program's icon: the navy circle in the aqua field, corners clear.
import sys

text = sys.stdin.read()
if "=" not in text:
    sys.exit("no _NET_WM_ICON: " + text.strip())
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
sizes, i = [], 0
while i + 2 <= len(values):
    width, height = values[i], values[i + 1]
    pixels = values[i + 2 : i + 2 + width * height]
    if width <= 0 or height <= 0 or len(pixels) != width * height:
        sys.exit(f"malformed icon at {i}: {width}x{height}")
    at = lambda fx, fy: pixels[int(fy * height) * width + int(fx * width)]  # noqa: E731
    # Where the circle, the field and a clear corner stand in the 128 px drawing.
    expected = {
        "the circle's centre": (56 / 128, 76 / 128, 0xFF000080),
        "the field": (12 / 128, 30 / 128, 0xFF00FFFF),
        "the field by the circle": (100 / 128, 90 / 128, 0xFF00FFFF),
    }
    for what, (fx, fy, argb) in expected.items():
        if at(fx, fy) != argb:
            sys.exit(f"{width}x{height}: {what} is {at(fx, fy):#010x}, not {argb:#010x}")
    if at(0, 0) >> 24 != 0:
        sys.exit(f"{width}x{height}: the corner is not transparent: {at(0, 0):#010x}")
    sizes.append(f"{width}x{height}")
    i += 2 + width * height
if not sizes:
    sys.exit("_NET_WM_ICON holds no image")
print("icons " + " ".join(sizes))
