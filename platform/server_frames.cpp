// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The frames the X server draws for a panel's shape: where, in device pixels,
// and whether Qt's widgets let it.
#include "platform/server_frames.h"

#include <QEvent>
#include <QPainter>
#include <QSurface>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <span>

#include "platform/host/x11/server_sprite.h"
#include "platform/panel.h"
#include "platform/shape.h"
#include "platform/widget_watch.h"

namespace platform {

namespace {

// Rectangle arithmetic of a frame, inline: QRect's own is compiled into
// QtCore, one more library's code to bring in per frame.
constexpr bool holds(const QRect& Outer, const QRect& Inner) {
    return Inner.left() >= Outer.left() && Inner.top() >= Outer.top() &&
           Inner.right() <= Outer.right() && Inner.bottom() <= Outer.bottom();
}
constexpr QRect unite(const QRect& A, const QRect& B) {
    if (A.isEmpty()) return B;
    if (B.isEmpty()) return A;
    return {QPoint(std::min(A.left(), B.left()), std::min(A.top(), B.top())),
            QPoint(std::max(A.right(), B.right()), std::max(A.bottom(), B.bottom()))};
}
constexpr QRect overlap(const QRect& A, const QRect& B) {
    const int left = std::max(A.left(), B.left()), top = std::max(A.top(), B.top());
    const int right = std::min(A.right(), B.right()), bottom = std::min(A.bottom(), B.bottom());
    return left <= right && top <= bottom ? QRect(QPoint(left, top), QPoint(right, bottom))
                                          : QRect();
}
// A frame's coordinates are far within int's range, or the server does not
// draw it: rounding them is then exact in int, with no call to libm.
constexpr double kDrawnRange = 1 << 24;
constexpr bool inRange(double Value) { return Value > -kDrawnRange && Value < kDrawnRange; }
constexpr int floorOf(double Value) {
    const auto whole = static_cast<int>(Value);
    return whole > Value ? whole - 1 : whole;
}
constexpr int ceilOf(double Value) {
    const auto whole = static_cast<int>(Value);
    return whole < Value ? whole + 1 : whole;
}
// The whole pixels a rectangle of coordinates in range touches, as
// QRectF::toAlignedRect() gives them.
constexpr QRect aligned(double X, double Y, double Width, double Height) {
    const int left = floorOf(X), top = floorOf(Y);
    return {left, top, ceilOf(X + Width) - left, ceilOf(Y + Height) - top};
}
// The largest coordinate X11 can name, plus one.
constexpr int kX11Range = 32767;

// Box less Cut: at most four rectangles, written to Out from its start; how
// many.
int subtract(const QRect& Box, const QRect& Cut, QRect* Out) {
    const QRect common = overlap(Box, Cut);
    if (common.isEmpty()) {
        Out[0] = Box;
        return 1;
    }
    int n = 0;
    if (common.top() > Box.top())
        Out[n++] = QRect(Box.left(), Box.top(), Box.width(), common.top() - Box.top());
    if (common.bottom() < Box.bottom())
        Out[n++] =
            QRect(Box.left(), common.bottom() + 1, Box.width(), Box.bottom() - common.bottom());
    if (common.left() > Box.left())
        Out[n++] = QRect(Box.left(), common.top(), common.left() - Box.left(), common.height());
    if (common.right() < Box.right())
        Out[n++] =
            QRect(common.right() + 1, common.top(), Box.right() - common.right(), common.height());
    return n;
}

// A box's top-left corner, as doubles hold it exactly.
QPointF boxAt(const TBox& Box) {
    return {static_cast<double>(Box.Left), static_cast<double>(Box.Top)};
}

// Where the server may draw: the plain fill a device pixel clear of its edges
// (the bevel's), within the window and what X11 coordinates can name.
QRect serverPlain(const ServerFrameGeometry& G) {
    const double ratio = G.Ratio;
    const double left = (G.Offset.x() + G.Plain.x()) * ratio;
    const double top = (G.Offset.y() + G.Plain.y()) * ratio;
    const double right = left + G.Plain.width() * ratio;
    const double bottom = top + G.Plain.height() * ratio;
    if (!inRange(left) || !inRange(top) || !inRange(right) || !inRange(bottom)) return {};
    // The window's size in device pixels as Qt gives it (QSize * qreal rounds).
    const int windowWidth = floorOf(G.Window.width() * ratio + 0.5);
    const int windowHeight = floorOf(G.Window.height() * ratio + 0.5);
    const QRect plain(QPoint(ceilOf(left) + 1, ceilOf(top) + 1),
                      QPoint(floorOf(right) - 2, floorOf(bottom) - 2));
    return overlap(
        plain, QRect(0, 0, std::min(windowWidth, kX11Range), std::min(windowHeight, kX11Range)));
}

// Device pixels Area in the client's coordinates, a pixel wider.
QRect clientArea(const ServerFrameGeometry& G, const QRect& Area) {
    return aligned(Area.x() / G.Ratio - G.Offset.x(), Area.y() / G.Ratio - G.Offset.y(),
                   Area.width() / G.Ratio, Area.height() / G.Ratio)
        .adjusted(-1, -1, 1, 1);
}

}  // namespace

std::optional<ServerFrameRects> PlaceServerFrame(const ServerFrameGeometry& G, const QRectF& Was,
                                                 const QPointF& At) {
    const double ratio = G.Ratio;
    // Both places in the window, then in device pixels.
    const double atX = (G.Offset.x() + At.x()) * ratio, atY = (G.Offset.y() + At.y()) * ratio;
    const double wasX = (G.Offset.x() + Was.x()) * ratio, wasY = (G.Offset.y() + Was.y()) * ratio;
    if (!inRange(atX) || !inRange(atY) || !inRange(wasX) || !inRange(wasY)) return std::nullopt;
    // Qt copies the figure's image to whole device pixels; the server's copy
    // is Qt's picture only where the place is whole already.
    const int wholeX = floorOf(atX + 0.5), wholeY = floorOf(atY + 0.5);
    const double offX = atX - wholeX, offY = atY - wholeY;
    if (offX > 1e-6 || offX < -1e-6 || offY > 1e-6 || offY < -1e-6) return std::nullopt;
    const QRect next(QPoint(wholeX, wholeY), G.Sprite);
    const QRect old = aligned(wasX, wasY, Was.width() * ratio, Was.height() * ratio);
    const QRect plain = serverPlain(G);
    if (!holds(plain, next) || !holds(plain, old)) return std::nullopt;
    return ServerFrameRects{old, next, clientArea(G, unite(old, next))};
}

QImage ComposeServerImage(const QImage& Sprite, const QColor& Fill) {
    QImage composed(Sprite.size(), QImage::Format_RGB32);
    composed.fill(Fill);
    QImage figure = Sprite;
    figure.setDevicePixelRatio(1);
    QPainter painter(&composed);
    painter.drawImage(0, 0, figure);
    painter.end();
    return composed;
}

// Before the window system's exposure reaches Qt, which would show its own
// copy of the pixels, the parts the server drew over are painted anew. A
// native window made or destroyed under the window drops the plan: the
// plan's sprite draws in the native window it was made for.
class ServerDrawnFrames::ExposeWatch final : public QObject {
  public:
    explicit ExposeWatch(ServerDrawnFrames* Frames) : frames_(Frames) {}

  protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && !frames_->stale_.isEmpty()) {
            if (QWidget* widget = frames_->panel_.Widget()) widget->update(frames_->stale_);
            frames_->stale_ = QRect();
        } else if (Event->type() == QEvent::PlatformSurface) {
            frames_->DropPlan();
        }
        return false;
    }

  private:
    ServerDrawnFrames* frames_;
};

ServerDrawnFrames::ServerDrawnFrames(TPanel& Panel) : panel_(Panel) {}

ServerDrawnFrames::~ServerDrawnFrames() = default;

std::uint64_t ServerDrawnFrames::Frames() const { return sprite_ ? sprite_->Frames() : 0; }

void ServerDrawnFrames::watchWidgets() {
    if (!widgetWatch_)
        widgetWatch_ = std::make_unique<WidgetWatch>([this](bool Moved) {
            // Qt shows a moved widget's pixels, copied in its picture of the
            // window, at its next flush: first, before the server draws.
            if (Moved) flushFirst_ = true;
            DropPlan();
        });
    widgetWatch_->Watch(panel_.Widget());
}

host::ServerSprite* ServerDrawnFrames::spriteFor(QWindow* Window) {
    const WId id = Window->winId();
    if (id != spriteWindow_) {
        // A new native window (or the first): a sprite of its own, if it can have one.
        spriteWindow_ = id;
        DropPlan();
        sprite_ = host::ServerSprite::For(Window);
        composed_ = QImage();
        exposeWatch_.reset();
        if (sprite_) {
            exposeWatch_ = std::make_unique<ExposeWatch>(this);
            Window->installEventFilter(exposeWatch_.get());
            watchWidgets();
        }
    }
    return sprite_.get();
}

bool ServerDrawnFrames::ShowFrame(const TGraphicControl& Control, const TBox& Old,
                                  const TBox& New) {
    if (flushFirst_) {
        flushFirst_ = false;
        if (QWidget* widget = panel_.Widget(); widget && sprite_ && widget->isVisible())
            widget->repaint();
    }
    if (showPlanned(Control, Old, New)) return true;
    // Only a plain field with the one shape on it: nothing else there to draw.
    const auto* shape = dynamic_cast<const TShape*>(&Control);
    return shape && showFirst(*shape, Old, New);
}

bool ServerDrawnFrames::showFirst(const TShape& Shape, const TBox& Old, const TBox& New) {
    QWidget* widget = panel_.Widget();
    if (!widget || panel_.Controls().size() != 1 || !panel_.Caption().empty()) return false;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    // A window that Qt composes on the GPU presents its whole picture at each
    // flush, over whatever the server drew.
    if (!window || !window->isExposed() || window->surfaceType() != QSurface::RasterSurface)
        return false;
    host::ServerSprite* server = spriteFor(window);
    if (!server) return false;

    const qreal ratio = widget->devicePixelRatioF();
    QPointF at;
    const QImage* sprite = Shape.Sprite(New, ratio, at);
    if (!sprite) return false;
    const ServerFrameGeometry geometry{.Ratio = ratio,
                                       .Offset = widget->mapTo(top, QPoint(0, 0)),
                                       .Plain = panel_.Inside(),
                                       .Window = top->size(),
                                       .Sprite = sprite->size()};
    const std::optional<ServerFrameRects> frame = PlaceServerFrame(geometry, Shape.Figure(Old), at);
    // Nothing of Qt's stands over either place: no sibling or parent clips it.
    if (!frame || !ShowsOnlyItself(widget, frame->Client)) return false;

    // The shape over the fill, made once.
    const QColor color = ToQColor(panel_.Color(), widget->palette());
    if (sprite->cacheKey() != composedSprite_ || color.rgb() != composedFill_ ||
        composed_.isNull()) {
        composed_ = ComposeServerImage(*sprite, color);
        composedSprite_ = sprite->cacheKey();
        composedFill_ = color.rgb();
        ++composedGeneration_;
    }
    if (!server->SetImage(composed_, composedGeneration_)) return false;
    draw(*server, *frame, color.rgb());

    // The next frames go by a plan while nothing stands over any of the plain
    // fill, as nothing does over this frame's places.
    if (ShowsOnlyItself(widget, clientArea(geometry, serverPlain(geometry)))) {
        plan_ = {.Generation = planGeneration_,
                 .Shape = &Shape,
                 .ShapeVersion = Shape.Version(),
                 .Width = New.Right - New.Left,
                 .Height = New.Bottom - New.Top,
                 .Color = panel_.Color(),
                 .Window = window,
                 .WindowRatio = window->devicePixelRatio(),
                 .Server = server,
                 .Geometry = geometry,
                 .Figure = at - boxAt(New),
                 .FigureSize = Shape.Figure(New).size(),
                 .Fill = color.rgb()};
        watchWidgets();
    }
    return true;
}

bool ServerDrawnFrames::showPlanned(const TGraphicControl& Control, const TBox& Old,
                                    const TBox& New) {
    const Plan& plan = plan_;
    if (plan.Generation != planGeneration_ || plan.Shape != &Control ||
        plan.Shape->Version() != plan.ShapeVersion || panel_.Color() != plan.Color ||
        panel_.Controls().size() != 1 || !panel_.Caption().empty())
        return false;
    const auto sized = [&plan](const TBox& Box) {
        return Box.Right - Box.Left == plan.Width && Box.Bottom - Box.Top == plan.Height;
    };
    // The same window (its native window is watched: ExposeWatch), shown, at
    // the same scale.
    QWindow* window = plan.Window;
    if (!sized(Old) || !sized(New) || !window || plan.Server != sprite_.get() ||
        !plan.Server->HasImage(composedGeneration_) || !window->isExposed() ||
        window->devicePixelRatio() != plan.WindowRatio)
        return false;
    // The figure's places as TShape::Figure gives them: the box's corner, a
    // whole number, plus the figure's offset in it, exact in doubles.
    const QRectF was(boxAt(Old) + plan.Figure, plan.FigureSize);
    const std::optional<ServerFrameRects> frame =
        PlaceServerFrame(plan.Geometry, was, boxAt(New) + plan.Figure);
    if (!frame) return false;
    draw(*plan.Server, *frame, plan.Fill);
    return true;
}

void ServerDrawnFrames::draw(host::ServerSprite& Server, const ServerFrameRects& Frame, QRgb Fill) {
    QRect uncover[4];
    const int n = subtract(Frame.Old, Frame.Next, uncover);
    Server.Draw(std::span<const QRect>(uncover, static_cast<std::size_t>(n)), Fill,
                Frame.Next.topLeft());
    // Qt's copy of both places is out of date now.
    stale_ = unite(stale_, Frame.Client);
}

void ServerDrawnFrames::Repainted(const QRegion& Region) {
    // What Qt painted is up to date in its copy; its region, not its bounds.
    if (!stale_.isEmpty() && QRegion(stale_).subtracted(Region).isEmpty()) stale_ = QRect();
}

void ServerDrawnFrames::Moving() {
    DropPlan();
    QWidget* widget = panel_.Widget();
    if (widget && !stale_.isEmpty()) {
        widget->repaint(stale_);
        stale_ = QRect();
    }
}

}  // namespace platform
