// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A panel: a bevel around a plain fill, and the graphic controls placed on it,
// clipped to its edges.
#pragma once

#include <QRect>
#include <QRegion>
#include <cstdint>
#include <memory>

#include "platform/control.h"

namespace platform {

class ServerDrawnFrames;
class SubsurfaceShownFrames;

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

    // The plain inside: the client less the bevel.
    QRect Inside() const;

    // The frames the X server drew for the panel's shape, not Qt.
    std::uint64_t ServerFrames() const;
    // Whether a Wayland compositor shows the shape in a subsurface now.
    bool SubsurfaceShows() const;

  protected:
    void CaptionChanged() override;
    void BoundsChanged(const TBox& Old) override;
    void ControlsChanged() override { dropFrames(); }

  private:
    // What the frames shown past Qt's painting rest on changed.
    void dropFrames();

    TBevelCut bevelOuter_ = bvRaised;
    // Under X11, a panel with one shape on it has the shape's frames drawn by
    // the X server; under Wayland, by the compositor in a subsurface. Which
    // of the two is known once Qt's platform is, before any panel is made.
    std::unique_ptr<ServerDrawnFrames> serverFrames_;
    std::unique_ptr<SubsurfaceShownFrames> subsurfaceFrames_;
};

}  // namespace platform
