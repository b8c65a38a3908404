// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A panel: a bevel around a plain fill, and the graphic controls placed on it,
// clipped to its edges.
#pragma once

#include "platform/control.h"

namespace platform {

enum class TBevelCut { bvNone, bvLowered, bvRaised };
using enum TBevelCut;

class TPanel : public TWinControl {
  public:
    explicit TPanel(TComponent* Owner);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut Value);

    // Paints Area of the client: every pixel in it, so painting is opaque.
    void PaintArea(QPainter& Painter, const QRect& Area) const;

  protected:
    void CaptionChanged() override;

  private:
    TBevelCut bevelOuter_ = bvRaised;
};

}  // namespace platform
