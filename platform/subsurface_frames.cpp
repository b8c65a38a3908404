// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The frames a Wayland compositor shows for a panel's shape: where, in the
// surface's device pixels, and whether Qt's widgets and the surface let it.
#include "platform/subsurface_frames.h"

#include <QEvent>
#include <QSurface>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <optional>

#include "platform/host/wayland/wayland_sprite.h"
#include "platform/panel.h"
#include "platform/shape.h"
#include "platform/widget_watch.h"

namespace platform {

namespace {

// Whether a coordinate is a whole number of device pixels.
bool whole(double Value) { return std::abs(Value - std::round(Value)) < 1e-6; }

// Device coordinates this far from the window are never shown, and round
// exactly in int.
constexpr double kPlacedRange = 1 << 24;

QPointF boxAt(const TBox& Box) {
    return {static_cast<double>(Box.Left), static_cast<double>(Box.Top)};
}

}  // namespace

std::optional<SubsurfaceFrameRects> PlaceSubsurfaceFrame(const SubsurfaceFrameGeometry& G,
                                                         const QPointF& At) {
    // The shape's image at a whole device pixel, as Qt copies it there.
    const QPointF deviceAt = (G.Offset + At) * G.Ratio;
    if (!(std::abs(deviceAt.x()) < kPlacedRange && std::abs(deviceAt.y()) < kPlacedRange) ||
        !whole(deviceAt.x()) || !whole(deviceAt.y()))
        return std::nullopt;
    const QRect next(QPoint(static_cast<int>(std::lround(deviceAt.x())),
                            static_cast<int>(std::lround(deviceAt.y()))),
                     G.Image);
    // What Qt would show of it: the part within the panel and the window,
    // cut where Qt's clip cuts, which must be at whole pixels where it cuts.
    const QRect shown = next.intersected(G.Clip.toAlignedRect());
    if (shown.isEmpty()) return std::nullopt;
    if (shown != next && (!G.CanCrop || (shown.left() != next.left() && !whole(G.Clip.left())) ||
                          (shown.top() != next.top() && !whole(G.Clip.top())) ||
                          (shown.right() != next.right() && !whole(G.Clip.right())) ||
                          (shown.bottom() != next.bottom() && !whole(G.Clip.bottom()))))
        return std::nullopt;
    // On the surface's own grid.
    const int scale = G.Scale;
    const auto onGrid = [scale](int Value) { return Value % scale == 0; };
    if (!onGrid(next.x()) || !onGrid(next.y()) || !onGrid(shown.x()) || !onGrid(shown.y()) ||
        !onGrid(shown.width()) || !onGrid(shown.height()) || !onGrid(G.Image.width()) ||
        !onGrid(G.Image.height()))
        return std::nullopt;
    return SubsurfaceFrameRects{next, shown};
}

// The window's exposure or surface changed (shown again, another scale): Qt
// paints the shape until the next frame has been worked out anew.
class SubsurfaceShownFrames::WindowWatch final : public QObject {
  public:
    explicit WindowWatch(SubsurfaceShownFrames* Frames) : frames_(Frames) {}

  protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        // A window hidden loses its surface (Qt 6.4 and 6.8 make a new one
        // when it is shown again, maybe at the same address): the subsurface
        // goes with it.
        if (Event->type() == QEvent::PlatformSurface ||
            (Event->type() == QEvent::Expose && !static_cast<QWindow*>(Object)->isExposed()))
            frames_->drop();
        else if (Event->type() == QEvent::Expose)
            frames_->Release();
        return false;
    }

  private:
    SubsurfaceShownFrames* frames_;
};

SubsurfaceShownFrames::SubsurfaceShownFrames(TPanel& Panel) : panel_(Panel) {}

SubsurfaceShownFrames::~SubsurfaceShownFrames() {
    // The watch goes first: the sprite's surfaces go without a repaint.
    windowWatch_.reset();
    sprite_.reset();
}

bool SubsurfaceShownFrames::ShowFrame(const TGraphicControl& Control, const TBox& Old,
                                      const TBox& New) {
    const auto* shape = dynamic_cast<const TShape*>(&Control);
    if (shape && show(*shape, Old, New)) return true;
    Release();
    return false;
}

bool SubsurfaceShownFrames::show(const TShape& Shape, const TBox& Old, const TBox& New) {
    if (showPlanned(Shape, New)) return true;
    QWidget* widget = panel_.Widget();
    if (!widget || panel_.Controls().size() != 1 || !panel_.Caption().empty()) return false;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    // A window Qt composes on the GPU, or whose surface holds a decoration Qt
    // draws around the client, is left to Qt.
    if (!window || !window->isExposed() || window->surfaceType() != QSurface::RasterSurface ||
        !window->frameMargins().isNull())
        return false;
    if (sprite_ && !sprite_->Fits(window)) drop();
    if (!sprite_) {
        if (window_ == window) return false;  // tried, and none can be had
        window_ = window;
        sprite_ = host::WaylandSprite::For(window);
        if (!sprite_) return false;
        windowWatch_ = std::make_unique<WindowWatch>(this);
        window->installEventFilter(windowWatch_.get());
    }
    host::WaylandSprite& sprite = *sprite_;

    // All in the surface's device pixels.
    const qreal ratio = widget->devicePixelRatioF();
    QPointF at;
    const QImage* image = Shape.Sprite(New, ratio, at);
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied) return false;
    const QPointF offset = widget->mapTo(top, QPoint(0, 0));
    const SubsurfaceFrameGeometry geometry{
        .Ratio = ratio,
        .Scale = sprite.Scale(),
        .Offset = offset,
        .Clip = QRectF(offset * ratio, QSizeF(widget->size()) * ratio)
                    .intersected(QRectF(QPointF(0, 0), QSizeF(top->size()) * ratio)),
        .Image = image->size(),
        .CanCrop = sprite.CanCrop()};
    const std::optional<SubsurfaceFrameRects> frame = PlaceSubsurfaceFrame(geometry, at);
    if (!frame) return false;
    // Nothing of Qt's stands over either place.
    const std::optional<QRect> was = panel_.ClientPart(Old);
    const std::optional<QRect> now = panel_.ClientPart(New);
    const QRect client = (was ? *was : QRect())
                             .united(now ? *now : QRect())
                             .adjusted(-1, -1, 1, 1)
                             .intersected(widget->rect());
    if (client.isEmpty() || !ShowsOnlyItself(widget, client)) return false;
    if (!sprite.SetImage(*image, static_cast<std::uint64_t>(image->cacheKey()))) return false;

    // The first frame goes with Qt's commit of the old place painted without
    // the shape, in one picture; the next ones at once.
    const bool entering = shown_ == nullptr;
    sprite.Show(frame->Next.topLeft(), frame->Shown.translated(-frame->Next.topLeft()), entering);
    shown_ = &Shape;
    shownBox_ = New;
    if (entering) {
        if (!widgetWatch_)
            widgetWatch_ = std::make_unique<WidgetWatch>([this](bool) { Release(); });
        widgetWatch_->Watch(widget);
        if (was) widget->repaint(*was);
    }
    // The next frames go by a plan while nothing stands over any of the
    // panel, at a whole scale, where the image's place in its box is the same
    // at every whole pixel.
    if (ratio == geometry.Scale && ShowsOnlyItself(widget, widget->rect()))
        plan_ = {.Shape = &Shape,
                 .ShapeVersion = Shape.Version(),
                 .Width = New.Right - New.Left,
                 .Height = New.Bottom - New.Top,
                 .WindowRatio = window->devicePixelRatio(),
                 .Geometry = geometry,
                 .Figure = at - boxAt(New)};
    return true;
}

bool SubsurfaceShownFrames::showPlanned(const TShape& Shape, const TBox& New) {
    const Plan& plan = plan_;
    if (plan.Shape != &Shape || shown_ != &Shape || !sprite_ || !window_ ||
        Shape.Version() != plan.ShapeVersion || New.Right - New.Left != plan.Width ||
        New.Bottom - New.Top != plan.Height || window_->devicePixelRatio() != plan.WindowRatio)
        return false;
    const std::optional<SubsurfaceFrameRects> frame =
        PlaceSubsurfaceFrame(plan.Geometry, boxAt(New) + plan.Figure);
    if (!frame) return false;
    sprite_->Show(frame->Next.topLeft(), frame->Shown.translated(-frame->Next.topLeft()), false);
    shownBox_ = New;
    return true;
}

void SubsurfaceShownFrames::Release() {
    plan_ = {};
    if (!shown_) return;
    shown_ = nullptr;
    if (sprite_) sprite_->Hide();
    // Qt paints the shape where the subsurface showed it; its commit takes
    // the subsurface off the screen in the same picture.
    if (QWidget* widget = panel_.Widget())
        if (const std::optional<QRect> part = panel_.ClientPart(shownBox_)) widget->update(*part);
}

void SubsurfaceShownFrames::drop() {
    Release();
    windowWatch_.reset();
    sprite_.reset();
    window_ = nullptr;
}

}  // namespace platform
