// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Painting a shape: a circle is inscribed in the square of the box's shorter side,
// centred in the box; the outline lies inside the box.
#include "platform/shape.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

void TShape::changed() {
    ++version_;
    Invalidate();
}

void TShape::SetShape(TShapeType Value) {
    if (Value == shape_) return;
    shape_ = Value;
    changed();
}

void TShape::SetBrushColor(TColor Value) {
    if (Value == brushColor_) return;
    brushColor_ = Value;
    changed();
}

void TShape::SetPenColor(TColor Value) {
    if (Value == penColor_) return;
    penColor_ = Value;
    changed();
}

void TShape::SetPenWidth(int Value) {
    Value = std::max(Value, 0);
    if (Value == penWidth_) return;
    penWidth_ = Value;
    changed();
}

namespace {

// A figure larger than this, in device pixels, is drawn directly, not cached.
constexpr double kMaxSpriteSide = 2048;

}  // namespace

void TShape::drawFigure(QPainter& Painter, const QRectF& Figure, const QColor& Brush,
                        const QColor& Pen, int PenWidth) const {
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setBrush(Brush);
    if (PenWidth > 0) {
        Painter.setPen(QPen(Pen, PenWidth));
    } else {
        Painter.setPen(Qt::NoPen);
    }
    // An aliased one-pixel outline covers the rectangle plus one pixel right and
    // down, so the figure is given one pixel less; a wider one is centred on
    // the rectangle's edge, so the figure is inset by half the width. Either
    // way the outline covers exactly the box, as thick on every side.
    const double inset = PenWidth > 1 ? PenWidth / 2.0 : 0.0;
    const double shrink = PenWidth > 1 ? PenWidth : (PenWidth == 1 ? 1.0 : 0.0);
    const QRectF inner(Figure.left() + inset, Figure.top() + inset, Figure.width() - shrink,
                       Figure.height() - shrink);
    if (shape_ == stCircle) {
        Painter.drawEllipse(inner);
    } else {
        Painter.drawRect(inner);
    }
}

namespace {

// The figure's rectangle in Box: a circle in the centred square of the
// shorter side. Doubles hold the 64-bit values exactly, so nothing overflows.
QRectF figureIn(const TBox& Box, TShapeType Shape) {
    double left = static_cast<double>(Box.Left), top = static_cast<double>(Box.Top);
    double width = static_cast<double>(Box.Right - Box.Left);
    double height = static_cast<double>(Box.Bottom - Box.Top);
    if (Shape == stCircle) {
        const double side = std::min(width, height);
        left += (width - side) / 2;
        top += (height - side) / 2;
        width = height = side;
    }
    return {left, top, width, height};
}

}  // namespace

QRectF TShape::Figure(const TBox& Box) const { return figureIn(Box, shape_); }

const QImage* TShape::Sprite(const TBox& Box, qreal Ratio, QPointF& TopLeft) const {
    const QRectF figure = figureIn(Box, shape_);
    const double width = figure.width(), height = figure.height();
    if (width < 1 || height < 1) return nullptr;
    if (width * Ratio > kMaxSpriteSide || height * Ratio > kMaxSpriteSide) return nullptr;
    TopLeft = figure.topLeft();
    const QPalette& palette = Parent()->Widget()->palette();
    const QColor brush = ToQColor(brushColor_, palette), pen = ToQColor(penColor_, palette);
    // The figure is rasterised once into an image with transparent corners and
    // then only copied: an aliased ellipse costs far more than a blit, and the
    // pixels are the same at every whole-pixel position.
    const SpriteKey key{width, height, Ratio, brush.rgba(), pen.rgba(), penWidth_, shape_};
    if (sprite_.isNull() || !(key == spriteKey_)) {
        // Drawn in device pixels with a pen of whole device pixels: a pen of
        // 1.5 pixels at a scale of 1.5 would be one pixel thick on some sides
        // and two on others. The image stays within the box's device pixels.
        const auto devicePixels = [Ratio](double Length) {
            return std::max(1, static_cast<int>(std::floor(Length * Ratio + 1e-6)));
        };
        const int deviceWidth = devicePixels(width), deviceHeight = devicePixels(height);
        const int devicePen =
            penWidth_ > 0 ? std::max(1, static_cast<int>(std::lround(penWidth_ * Ratio))) : 0;
        sprite_ = QImage(deviceWidth, deviceHeight, QImage::Format_ARGB32_Premultiplied);
        sprite_.fill(Qt::transparent);
        {
            QPainter painter(&sprite_);
            drawFigure(painter, QRectF(0, 0, deviceWidth, deviceHeight), brush, pen, devicePen);
        }
        sprite_.setDevicePixelRatio(Ratio);
        spriteKey_ = key;
    }
    return &sprite_;
}

void TShape::Paint(QPainter& Painter, const TBox& Box) const {
    const qreal ratio = Painter.device() ? Painter.device()->devicePixelRatio() : 1.0;
    QPointF topLeft;
    if (const QImage* sprite = Sprite(Box, ratio, topLeft)) {
        Painter.drawImage(topLeft, *sprite);
        return;
    }
    const QRectF figure = figureIn(Box, shape_);
    if (figure.width() < 1 || figure.height() < 1) return;
    const QPalette& palette = Parent()->Widget()->palette();
    drawFigure(Painter, figure, ToQColor(brushColor_, palette), ToQColor(penColor_, palette),
               penWidth_);
}

}  // namespace platform
