// Painting a shape: a circle is inscribed in the square of the box's shorter side,
// centred in the box; the outline lies inside the box.
#include "platform/shape.h"

#include <QPainter>
#include <algorithm>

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
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setBrush(ToQColor(brushColor_, palette));
    const double inset = penWidth_ / 2;
    if (penWidth_ > 0) {
        Painter.setPen(QPen(ToQColor(penColor_, palette), penWidth_));
    } else {
        Painter.setPen(Qt::NoPen);
    }
    // An aliased outline of width w covers the rectangle plus w pixels right and
    // down, so the figure is given one pixel less to cover exactly its box.
    const QRectF figure(left + inset, top + inset, width - 2 * inset - (penWidth_ > 0 ? 1 : 0),
                        height - 2 * inset - (penWidth_ > 0 ? 1 : 0));
    if (shape_ == stCircle) {
        Painter.drawEllipse(figure);
    } else {
        Painter.drawRect(figure);
    }
}

}  // namespace platform
