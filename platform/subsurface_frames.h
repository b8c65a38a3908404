// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Frames of a panel's one shape shown by a Wayland compositor instead of Qt:
// the shape's own image in a subsurface of the window, moved and cropped each
// frame, which Qt's painting of the panel then leaves out. The pixel
// arithmetic of such a frame is one pure function (PlaceSubsurfaceFrame), used
// by the first frame and every planned one.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/control.h"

class QWindow;

namespace platform {

namespace host {
class WaylandSprite;
}
class TPanel;
class TShape;
class WidgetWatch;

// What the place of a frame the compositor shows rests on.
struct SubsurfaceFrameGeometry {
    double Ratio = 1;  // device pixels to a logical one: the widget's
    int Scale = 1;     // device pixels per surface coordinate (the buffer scale)
    QPointF Offset;    // the panel's client top-left in the window, logical pixels
    QRectF Clip;       // what Qt shows of the panel: its client within the window, device pixels
    QSize Image;       // the shape's image, device pixels
    bool CanCrop = false;  // the compositor can show a part of the image (wp_viewporter)
};

// One frame, in the surface's device pixels.
struct SubsurfaceFrameRects {
    QRect Next;   // where the shape's image goes
    QRect Shown;  // the part of it shown: what Qt's clip leaves of Next
};

// The frame that shows the shape's image with its top-left at At (client
// coordinates), or none where the compositor's picture would not be Qt's: At
// is not on whole device pixels, nothing of the image is within the clip, the
// clip cuts it where the compositor cannot crop or between device pixels, or
// a place is off the surface's grid.
std::optional<SubsurfaceFrameRects> PlaceSubsurfaceFrame(const SubsurfaceFrameGeometry& Geometry,
                                                         const QPointF& At);

class SubsurfaceShownFrames final : public TFrameShortcut {
  public:
    explicit SubsurfaceShownFrames(TPanel& Panel);
    ~SubsurfaceShownFrames();
    SubsurfaceShownFrames(const SubsurfaceShownFrames&) = delete;
    SubsurfaceShownFrames& operator=(const SubsurfaceShownFrames&) = delete;

    // The frame in the subsurface, or false where Qt must paint it (the
    // subsurface then leaves with that paint).
    bool ShowFrame(const TGraphicControl& Control, const TBox& Old, const TBox& New) override;
    // Qt paints the shape again; the subsurface leaves with Qt's next commit.
    void Release();
    // The control the subsurface shows now, which Qt's painting leaves out; or null.
    const TGraphicControl* Shown() const { return shown_; }

  private:
    class WindowWatch;
    // What the next frames need of Qt's widgets, worked out at a frame that
    // finds nothing of Qt's over any of the panel, and kept while the
    // subsurface shows the shape: whatever it rests on that changes (a
    // widget, the window's exposure or surface) takes the shape off it first.
    struct Plan {
        const TShape* Shape = nullptr;  // null: none
        std::uint64_t ShapeVersion = 0;
        std::int64_t Width = 0, Height = 0;  // the shape's box
        qreal WindowRatio = 1;               // the window's scale, as it says each frame
        SubsurfaceFrameGeometry Geometry;
        QPointF Figure;  // the image's top-left, from its box's top-left
    };
    bool show(const TShape& Shape, const TBox& Old, const TBox& New);
    // The frame by the plan, if it still holds.
    bool showPlanned(const TShape& Shape, const TBox& New);
    // The subsurface and what watches for it, gone.
    void drop();

    TPanel& panel_;
    std::unique_ptr<host::WaylandSprite> sprite_;
    std::unique_ptr<QObject> windowWatch_;
    std::unique_ptr<WidgetWatch> widgetWatch_;
    QPointer<QWindow> window_;                // the window it is (or was tried) for
    const TGraphicControl* shown_ = nullptr;  // the shape it shows, Qt not
    TBox shownBox_{};                         // where it shows it
    Plan plan_;
};

}  // namespace platform
