// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A panel: a bevel around a plain fill, and the graphic controls placed on it,
// clipped to its edges.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <memory>

#include "platform/control.h"
#include "platform/host/server_sprite.h"

namespace platform {

enum class TBevelCut { bvNone, bvLowered, bvRaised };
using enum TBevelCut;

class TPanel : public TWinControl {
  public:
    explicit TPanel(TComponent* Owner);
    ~TPanel() override;

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut Value);

    // Paints Area of the client: every pixel in it, so painting is opaque.
    void PaintArea(QPainter& Painter, const QRect& Area) const;
    // Qt has painted Region of the client into its copy of the window.
    void Repainted(const QRegion& Region) const;

    // The frames the X server drew for the panel's shape, not Qt.
    std::uint64_t ServerFrames() const { return serverSprite_ ? serverSprite_->Frames() : 0; }

  protected:
    void CaptionChanged() override;
    void BoundsChanged(const TBox& Old) override;
    bool PaintFrameElsewhere(const TGraphicControl& Control, const TBox& Old,
                             const TBox& New) override;

  private:
    class ExposeWatch;
    // The panel's plain inside: its client less the bevel.
    QRect inner() const;
    host::ServerSprite* serverSpriteFor(QWindow* Window);

    TBevelCut bevelOuter_ = bvRaised;
    // Under X11, a panel with one shape on it has the shape's frames drawn by
    // the X server: the shape over the fill, as Qt paints it, in a pixmap.
    std::unique_ptr<host::ServerSprite> serverSprite_;
    std::unique_ptr<QObject> exposeWatch_;
    WId spriteWindow_ = 0;  // the native window serverSprite_ draws in; 0 none tried
    QImage composed_;
    qint64 composedSprite_ = 0;  // the shape's image composed_ was made from
    QRgb composedFill_ = 0;
    std::uint64_t composedGeneration_ = 0;  // one for each composed_ made
    // Where the server drew since Qt last painted there (client coordinates):
    // Qt's own copy of those pixels is out of date, and is painted anew
    // before Qt shows it again.
    mutable QRect stale_;
};

}  // namespace platform
