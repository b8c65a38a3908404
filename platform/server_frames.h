// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Frames of a panel's one shape drawn by the X server instead of Qt: the shape
// over the fill, kept in a pixmap of the server's, copied to its new place,
// and its old place filled. The pixel arithmetic of such a frame is one pure
// function (PlaceServerFrame), used by the first frame and every planned one.
#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/control.h"
#include "platform/graphics.h"

class QWindow;

namespace platform {

namespace host {
class ServerSprite;
}
class TPanel;
class TShape;
class WidgetWatch;

// What the pixels of a frame the server draws rest on. Logical pixels of the
// window unless said otherwise.
struct ServerFrameGeometry {
    double Ratio = 1;  // device pixels to a logical one: the widget's, which drawing goes by
    QPointF Offset;    // the panel's client top-left in the window
    QRect Plain;       // the panel's plain fill (its client less the bevel), client coordinates
    QSize Window;      // the window's size
    QSize Sprite;      // the figure's image, in device pixels
};

// One frame, in the native window's device pixels.
struct ServerFrameRects {
    QRect Old;   // every pixel the figure may have covered at its old place, whoever drew it
    QRect Next;  // where the figure's image goes; Old less Next is filled
    // Both places in the client's coordinates, a pixel wider: what Qt's copy
    // no longer holds, and where nothing of Qt's may stand over the field.
    QRect Client;
};

// The frame that takes the figure from Was (where it lay, client
// coordinates) to its image at At (its new top-left), or none where the
// server's copy would not be Qt's picture: At is not on whole device pixels
// (as it is at scale 1 and 2), or a place is not within the plain fill a
// device pixel clear of its edges (the bevel's), the window and what X11
// coordinates can name.
std::optional<ServerFrameRects> PlaceServerFrame(const ServerFrameGeometry& Geometry,
                                                 const QRectF& Was, const QPointF& At);
// The image the server copies: the figure's image over the fill, as Qt's
// painting composes them.
QImage ComposeServerImage(const QImage& Sprite, const QColor& Fill);

// A panel's frames drawn by the X server, with what they need of Qt's widgets
// worked out at the first such frame and kept while nothing it rests on
// changes: a widget's place, size, visibility, stacking, parent or palette, or
// the window's native window or screen. Each frame then costs a few
// comparisons, not a walk over Qt's objects.
class ServerDrawnFrames final : public TFrameShortcut {
  public:
    explicit ServerDrawnFrames(TPanel& Panel);
    ~ServerDrawnFrames();
    ServerDrawnFrames(const ServerDrawnFrames&) = delete;
    ServerDrawnFrames& operator=(const ServerDrawnFrames&) = delete;

    bool ShowFrame(const TGraphicControl& Control, const TBox& Old, const TBox& New) override;
    // What the plan rests on changed: the next frame is worked out anew.
    void DropPlan() { ++planGeneration_; }
    // Qt has painted Region of the client into its copy of the window.
    void Repainted(const QRegion& Region);
    // The panel moves or is resized: Qt copies its own pixels, so those the
    // server drew over are painted anew first.
    void Moving();

    std::uint64_t Frames() const;

  private:
    class ExposeWatch;
    struct Plan {
        std::uint64_t Generation = 0;  // planGeneration_ when made; 0: none
        const TShape* Shape = nullptr;
        std::uint64_t ShapeVersion = 0;
        std::int64_t Width = 0, Height = 0;  // the shape's box
        TColor Color = clBlack;              // the panel's, as the fill was read
        QPointer<QWindow> Window;
        qreal WindowRatio = 1;  // the window's scale, as it says each frame
        host::ServerSprite* Server = nullptr;
        ServerFrameGeometry Geometry;
        QPointF Figure;     // the figure's top-left, from its box's top-left
        QSizeF FigureSize;  // the figure's size
        QRgb Fill = 0;
    };

    host::ServerSprite* spriteFor(QWindow* Window);
    // The frame by the plan, if it still holds.
    bool showPlanned(const TGraphicControl& Control, const TBox& Old, const TBox& New);
    bool showFirst(const TShape& Shape, const TBox& Old, const TBox& New);
    void draw(host::ServerSprite& Server, const ServerFrameRects& Frame, QRgb Fill);
    void watchWidgets();

    TPanel& panel_;
    std::unique_ptr<host::ServerSprite> sprite_;
    std::unique_ptr<QObject> exposeWatch_;
    WId spriteWindow_ = 0;  // the native window sprite_ draws in; 0: none tried
    QImage composed_;
    qint64 composedSprite_ = 0;  // the shape's image composed_ was made from
    QRgb composedFill_ = 0;
    std::uint64_t composedGeneration_ = 0;  // one for each composed_ made
    Plan plan_;
    std::uint64_t planGeneration_ = 1;
    std::unique_ptr<WidgetWatch> widgetWatch_;
    // The panel or a parent moved: Qt's picture is shown before the server draws.
    bool flushFirst_ = false;
    // Where the server drew since Qt last painted there (client coordinates):
    // Qt's own copy of those pixels is out of date, and is painted anew
    // before Qt shows it again.
    QRect stale_;
};

}  // namespace platform
