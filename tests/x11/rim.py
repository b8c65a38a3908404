#!/usr/bin/env python3
# Reads a binary PPM (P6) of the circle's box on stdin and checks the circle's
# outline: black, as many device pixels thick as argv[1] on all four sides,
# and the same mirrored left to right and top to bottom.
import sys

data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:  # magic, width, height, maximum; then one whitespace
    while data[pos : pos + 1].isspace() or data[pos : pos + 1] == b"#":
        if data[pos : pos + 1] == b"#":  # a comment, to the end of its line
            pos = data.index(b"\n", pos)
        pos += 1
    start = pos
    while not data[pos : pos + 1].isspace():
        pos += 1
    fields.append(data[start:pos])
pos += 1
if fields[0] != b"P6" or fields[3] != b"255":
    sys.exit("not an 8-bit binary PPM")
width, height = int(fields[1]), int(fields[2])
pixels = data[pos : pos + 3 * width * height]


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
