# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Reads a binary PPM (P6, 8 bits): the format ImageMagick's `convert` writes to
# stdout with `ppm:-`, readable without an imaging library.


class Image:
    def __init__(self, data):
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
            raise ValueError("not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos : pos + 3 * self.width * self.height]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i : i + 3])


def read(path):
    with open(path, "rb") as f:
        return Image(f.read())
