// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A build tool: writes a PNG image's pixels as raw RGBA bytes, 8 bits a
// channel, not premultiplied, row after row. The program compiles the window
// icon in this form, so that setting it decodes nothing and touches neither
// libpng nor zlib.
//
//   icon_pixels IN.png OUT.rgba
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_pixels IN.png OUT.rgba\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read().convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull() || image.width() != image.height()) {
        std::fprintf(stderr, "icon_pixels: %s: not a square PNG image (%s)\n", argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "icon_pixels: %s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto row = reinterpret_cast<const char*>(image.constScanLine(y));
        if (out.write(row, qint64{image.width()} * 4) != qint64{image.width()} * 4) {
            std::fprintf(stderr, "icon_pixels: %s: %s\n", argv[2], qPrintable(out.errorString()));
            return 1;
        }
    }
    return out.flush() ? 0 : 1;
}
