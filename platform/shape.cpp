// Painting a shape: a circle is inscribed in the square of the box's shorter side,
// centred in the box; the outline lies inside the box.
#include "platform/shape.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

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

void TShape::changed() { Invalidate(); }

namespace {

// A figure larger than this, in device pixels, is drawn directly, not cached.
constexpr double kMaxSpriteSide = 2048;

}  // namespace

void TShape::drawFigure(QPainter& Painter, const QRectF& Figure, const QColor& Brush,
                        const QColor& Pen) const {
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setBrush(Brush);
    if (penWidth_ > 0) {
        Painter.setPen(QPen(Pen, penWidth_));
    } else {
        Painter.setPen(Qt::NoPen);
    }
    // An aliased outline of width w covers the rectangle plus w pixels right and
    // down, so the figure is given one pixel less to cover exactly its box.
    const double inset = penWidth_ / 2;
    const double shrink = 2 * inset + (penWidth_ > 0 ? 1 : 0);
    const QRectF inner(Figure.left() + inset, Figure.top() + inset, Figure.width() - shrink,
                       Figure.height() - shrink);
    if (shape_ == stCircle) {
        Painter.drawEllipse(inner);
    } else {
        Painter.drawRect(inner);
    }
}

void TShape::Paint(QPainter& Painter, const TBox& Box) const {
    // Doubles hold these 64-bit values exactly, so nothing here can overflow.
    double left = static_cast<double>(Box.Left), top = static_cast<double>(Box.Top);
    double width = static_cast<double>(Box.Right - Box.Left);
    double height = static_cast<double>(Box.Bottom - Box.Top);
    if (shape_ == stCircle) {
        const double side = std::min(width, height);
        left += (width - side) / 2;
        top += (height - side) / 2;
        width = height = side;
    }
    if (width < 1 || height < 1) return;

    const QPalette& palette = Parent()->Widget()->palette();
    const QColor brush = ToQColor(brushColor_, palette), pen = ToQColor(penColor_, palette);
    const qreal ratio = Painter.device() ? Painter.device()->devicePixelRatio() : 1.0;
    if (width * ratio > kMaxSpriteSide || height * ratio > kMaxSpriteSide) {
        drawFigure(Painter, QRectF(left, top, width, height), brush, pen);
        return;
    }
    // The figure is rasterised once into an image with transparent corners and
    // then only copied: an aliased ellipse costs far more than a blit, and the
    // pixels are the same at every whole-pixel position.
    const SpriteKey key{width, height, ratio, brush.rgba(), pen.rgba(), penWidth_, shape_};
    if (sprite_.isNull() || !(key == spriteKey_)) {
        sprite_ = QImage(static_cast<int>(std::ceil(width * ratio)),
                         static_cast<int>(std::ceil(height * ratio)),
                         QImage::Format_ARGB32_Premultiplied);
        sprite_.setDevicePixelRatio(ratio);
        sprite_.fill(Qt::transparent);
        QPainter painter(&sprite_);
        drawFigure(painter, QRectF(0, 0, width, height), brush, pen);
        spriteKey_ = key;
    }
    Painter.drawImage(QPointF(left, top), sprite_);
}

}  // namespace platform
