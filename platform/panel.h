// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A panel: a bevel around a plain fill, and the graphic controls placed on it,
// clipped to its edges.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/control.h"
#include "platform/host/server_sprite.h"
#include "platform/host/wayland_sprite.h"

namespace platform {

class TShape;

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
    // The frames the Wayland compositor drew for it in a subsurface, and
    // whether the subsurface shows the shape now.
    std::uint64_t SubsurfaceFrames() const { return subsurface_ ? subsurface_->Frames() : 0; }
    bool SubsurfaceShows() const { return elsewhere_ != nullptr; }

  protected:
    void CaptionChanged() override;
    void BoundsChanged(const TBox& Old) override;
    void ControlsChanged() override { dropPlan(); }
    bool PaintFrameElsewhere(const TGraphicControl& Control, const TBox& Old,
                             const TBox& New) override;

  private:
    class ExposeWatch;
    class PlanWatch;
    class SubsurfaceWatch;
    // What a frame the server draws needs of Qt's widgets, worked out at the
    // first such frame and kept while nothing it rests on changes: a widget's
    // place, size, visibility, stacking, parent or palette, or the window's
    // native window or screen. Each frame then costs a few comparisons, not a
    // walk over Qt's objects, which is most of what such a frame cost.
    struct FramePlan {
        std::uint64_t Generation = 0;  // planGeneration_ when made; 0: none
        const TShape* Shape = nullptr;
        std::uint64_t ShapeVersion = 0;
        std::int64_t Width = 0, Height = 0;  // the shape's box
        TColor Color = clBlack;              // the panel's, as the fill was read
        QPointer<QWindow> Window;
        qreal WindowRatio = 1;  // the window's scale, as it says each frame
        host::ServerSprite* Server = nullptr;
        qreal Ratio = 1;    // the widget's, which drawing goes by
        QPointF Offset;     // the client's top-left in the window
        QPointF Figure;     // the figure's top-left in the box
        QSizeF FigureSize;  // the figure's size
        QSize Sprite;       // the figure's image, in device pixels
        QRect Plain;        // where the server may draw, in device pixels
        QRgb Fill = 0;
    };

    // What a frame the compositor draws needs of Qt's widgets, as FramePlan
    // for the X server's: made at a frame that finds nothing of Qt's over any
    // of the panel, kept while the subsurface shows the shape and nothing it
    // rests on changes (the same watch drops both plans).
    struct SubsurfacePlan {
        std::uint64_t Generation = 0;  // planGeneration_ when made; 0: none
        const TShape* Shape = nullptr;
        std::uint64_t ShapeVersion = 0;
        std::int64_t Width = 0, Height = 0;  // the shape's box
        QPointer<QWindow> Window;
        qreal WindowRatio = 1;  // the window's scale, as it says each frame
        double Ratio = 1;       // the widget's: whole, the surface's buffer scale
        int Scale = 1;          // device pixels per surface coordinate
        QPointF Offset;         // the client's top-left in the window
        QPointF Figure;         // the image's top-left in the box
        QSize Image;            // the shape's image, in device pixels
        QRect Clip;             // what Qt would show of the window's pixels there
        // Whether the image may be cut at Clip's left, top, right, bottom edge.
        bool CutLeft = false, CutTop = false, CutRight = false, CutBottom = false;
    };

    // The panel's plain inside: its client less the bevel.
    QRect inner() const;
    host::ServerSprite* serverSpriteFor(QWindow* Window);
    // Draws the frame by the plan, if it still holds and the frame fits it.
    bool paintPlanned(const TGraphicControl& Control, const TBox& Old, const TBox& New);
    void makePlan(const TShape& Shape, const TBox& Box, QWindow* Window, host::ServerSprite* Server,
                  qreal Ratio, QPointF Offset, QPointF At, QSize Sprite, const QRect& Plain,
                  QRgb Fill);
    void dropPlan() {
        ++planGeneration_;
        releaseSubsurface();
    }
    // Under Wayland: the frame shown by the compositor in a subsurface, or
    // false where Qt must paint it (the subsurface then leaves with that paint).
    bool paintBySubsurface(const TShape& Shape, const TBox& Old, const TBox& New);
    // A frame shown in the subsurface by the plan, if it still holds and the
    // frame fits it.
    bool paintSubsurfacePlanned(const TShape& Shape, const TBox& New);
    // Qt paints the shape again; the subsurface leaves with Qt's next commit.
    void releaseSubsurface();
    // The subsurface and what watches for it, gone.
    void dropSubsurface();
    // Watches the panel, what is on it, each parent up to the window and the
    // widgets beside them.
    void watchWidgets();
    // Draws the server's part of a frame: the old place uncovered, the new copied.
    void drawByServer(host::ServerSprite& Server, const QRect& Old, const QRect& Next, QRgb Fill,
                      const QRect& Client);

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
    FramePlan plan_;
    std::uint64_t planGeneration_ = 1;
    std::unique_ptr<QObject> planWatch_;
    std::vector<QPointer<QObject>> planWatched_;  // what planWatch_ is installed on
    // The panel or a parent moved: Qt's picture is shown before the server draws.
    bool flushFirst_ = false;
    // Under Wayland, a panel with one shape on it has the shape's frames drawn
    // by the compositor: the shape's own image in a subsurface, which Qt's
    // painting then leaves out.
    std::unique_ptr<host::WaylandSprite> subsurface_;
    std::unique_ptr<QObject> subsurfaceWatch_;
    QPointer<QWindow> subsurfaceWindow_;  // the window it is (or was tried) for
    SubsurfacePlan subsurfacePlan_;
    const TGraphicControl* elsewhere_ = nullptr;  // the shape it shows, Qt not
    TBox elsewhereBox_{};                         // where it shows it
    // Where the server drew since Qt last painted there (client coordinates):
    // Qt's own copy of those pixels is out of date, and is painted anew
    // before Qt shows it again.
    mutable QRect stale_;
};

}  // namespace platform
