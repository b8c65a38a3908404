// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A shape drawn by its parent: a filled figure inscribed in its box with an
// outline. It owns no widget, so its box may be anywhere, even far outside.
#pragma once

#include <QImage>
#include <cstdint>

#include "platform/control.h"

namespace platform {

enum class TShapeType { stRectangle, stCircle };
using enum TShapeType;

class TShape : public TGraphicControl {
  public:
    explicit TShape(TComponent* Owner) : TGraphicControl(Owner) {}

    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType Value);
    TColor BrushColor() const { return brushColor_; }
    void SetBrushColor(TColor Value);
    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor Value);
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int Value);

    void Paint(QPainter& Painter, const TBox& Box) const override;
    // The figure for Box at the scale Ratio as Paint copies it: an image in
    // device pixels with transparent corners, and its top-left in the parent's
    // client coordinates. Null where the figure is empty, or so large that it
    // is drawn directly instead.
    const QImage* Sprite(const TBox& Box, qreal Ratio, QPointF& TopLeft) const;
    // Where the figure lies in Box, in the parent's client coordinates.
    QRectF Figure(const TBox& Box) const;
    // Counts the changes to how the figure looks (shape, colours, pen): while
    // it stays, so does the image for a box of the same size and scale, as
    // long as the parent's palette does.
    std::uint64_t Version() const { return version_; }

  private:
    void drawFigure(QPainter& Painter, const QRectF& Figure, const QColor& Brush, const QColor& Pen,
                    int PenWidth) const;

    // What the cached image of the figure was drawn for.
    struct SpriteKey {
        double Width = 0, Height = 0, Ratio = 0;
        QRgb Brush = 0, Pen = 0;
        int PenWidth = 0;
        TShapeType Shape = stRectangle;
        bool operator==(const SpriteKey&) const = default;
    };
    mutable QImage sprite_;
    mutable SpriteKey spriteKey_;

    void changed();

    std::uint64_t version_ = 0;
    TShapeType shape_ = stRectangle;
    TColor brushColor_ = clWhite;
    TColor penColor_ = clBlack;
    int penWidth_ = 1;
};

}  // namespace platform
