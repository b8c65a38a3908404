// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The panel's painting: bevel, fill, caption, then the graphic controls on it.
#include "platform/panel.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QSurface>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/host/display.h"
#include "platform/shape.h"

namespace platform {

namespace {

class PanelWidget final : public QWidget {
  public:
    explicit PanelWidget(TPanel* Panel) : panel_(Panel) {
        // Every pixel of a paint event is painted, so Qt need not clear first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent* Event) override {
        QPainter painter(this);
        panel_->PaintArea(painter, Event->rect());
        painter.end();
        panel_->Repainted(Event->region());
    }

  private:
    TPanel* panel_;
};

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
// A frame's coordinates are far within int's range, or the frame is not
// planned: rounding them is then exact in int, with no call to libm.
constexpr double kPlannedRange = 1 << 24;
constexpr bool inRange(double Value) { return Value > -kPlannedRange && Value < kPlannedRange; }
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

// Box less Cut: at most four rectangles, appended to Out.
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

// Whether Area (in Widget's coordinates) shows Widget's own pixels only: it
// lies within Widget and every parent up to the window, and no other visible
// widget stands over it, neither a child of Widget nor a sibling stacked above
// Widget or above one of its parents. Asked every frame: it walks the few
// widgets there are and makes no region, as Qt's visibleRegion() does; and it
// counts a widget over the place even where that widget paints nothing.
bool showsOnlyItself(const QWidget* Widget, QRect Area) {
    const auto over = [](const QObject* Object, const QRect& Place) {
        if (!Object->isWidgetType()) return false;
        const auto* other = static_cast<const QWidget*>(Object);
        return !other->isWindow() && other->isVisible() && other->geometry().intersects(Place);
    };
    for (const QObject* child : Widget->children())
        if (over(child, Area)) return false;
    const QWidget* level = Widget;
    for (; !level->isWindow(); level = level->parentWidget()) {
        const QWidget* parent = level->parentWidget();
        if (!parent || !level->rect().contains(Area)) return false;
        Area.translate(level->pos());
        // A parent's children are kept in stacking order, the lowest first.
        bool above = false;
        for (const QObject* sibling : parent->children()) {
            if (above && over(sibling, Area)) return false;
            above = above || sibling == level;
        }
    }
    return level->rect().contains(Area);
}

}  // namespace

// Before the window system's exposure reaches Qt, which would show its own
// copy of the pixels, the parts the server drew over are painted anew. A
// native window made or destroyed under the window drops the frame plan: the
// plan's sprite draws in the native window it was made for.
class TPanel::ExposeWatch final : public QObject {
  public:
    explicit ExposeWatch(TPanel* Panel) : panel_(Panel) {}

  protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && !panel_->stale_.isEmpty()) {
            if (QWidget* widget = panel_->Widget()) widget->update(panel_->stale_);
            panel_->stale_ = QRect();
        } else if (Event->type() == QEvent::PlatformSurface) {
            panel_->dropPlan();
        }
        return false;
    }

  private:
    TPanel* panel_;
};

// Drops the panel's frame plan when a widget it rests on changes: the panel,
// what is on it, each parent up to the window and every widget beside them.
class TPanel::PlanWatch final : public QObject {
  public:
    explicit PlanWatch(TPanel* Panel) : panel_(Panel) {}

  protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        switch (Event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                // Qt shows a moved widget's pixels, copied in its picture of
                // the window, at its next flush: first, before the server draws.
                if (QWidget* panel = panel_->Widget();
                    panel &&
                    (Object == panel || (Object->isWidgetType() &&
                                         static_cast<QWidget*>(Object)->isAncestorOf(panel))))
                    panel_->flushFirst_ = true;
                panel_->dropPlan();
                break;
            case QEvent::ChildAdded:
                // Only a widget can stand over the field.
                if (!static_cast<QChildEvent*>(Event)->child()->isWidgetType()) break;
                [[fallthrough]];
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
            case QEvent::ChildRemoved:
            case QEvent::ZOrderChange:
            case QEvent::ParentChange:
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
            case QEvent::ScreenChangeInternal:
            case QEvent::WinIdChange:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
            case QEvent::DevicePixelRatioChange:
#endif
                panel_->dropPlan();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    TPanel* panel_;
};

// Under Wayland: the window's exposure or surface changed (shown again,
// another scale): Qt paints the shape until the next frame has been worked
// out anew.
class TPanel::SubsurfaceWatch final : public QObject {
  public:
    explicit SubsurfaceWatch(TPanel* Panel) : panel_(Panel) {}

  protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        // A window hidden loses its surface (Qt 6.4 and 6.8 make a new one
        // when it is shown again, maybe at the same address): the subsurface
        // goes with it.
        if (Event->type() == QEvent::PlatformSurface ||
            (Event->type() == QEvent::Expose && !static_cast<QWindow*>(Object)->isExposed()))
            panel_->dropSubsurface();
        else if (Event->type() == QEvent::Expose)
            panel_->releaseSubsurface();
        return false;
    }

  private:
    TPanel* panel_;
};

TPanel::TPanel(TComponent* Owner) : TWinControl(Owner, new PanelWidget(this)) { SetTabStop(false); }

TPanel::~TPanel() {
    // The watch goes first: the sprite's surfaces go without a repaint.
    subsurfaceWatch_.reset();
    subsurface_.reset();
}

QRect TPanel::inner() const {
    const QRect client = Widget()->rect();
    if (bevelOuter_ != bvNone && client.width() > 1 && client.height() > 1)
        return client.adjusted(1, 1, -1, -1);
    return client;
}

host::ServerSprite* TPanel::serverSpriteFor(QWindow* Window) {
    const WId id = Window->winId();
    if (id != spriteWindow_) {
        // A new native window (or the first): a sprite of its own, if it can have one.
        spriteWindow_ = id;
        dropPlan();
        serverSprite_ = host::ServerSprite::For(Window);
        composed_ = QImage();
        exposeWatch_.reset();
        if (serverSprite_) {
            exposeWatch_ = std::make_unique<ExposeWatch>(this);
            Window->installEventFilter(exposeWatch_.get());
            watchWidgets();
        }
    }
    return serverSprite_.get();
}

bool TPanel::PaintFrameElsewhere(const TGraphicControl& Control, const TBox& Old, const TBox& New) {
    if (host::OnWayland()) {
        const auto* shape = dynamic_cast<const TShape*>(&Control);
        if (shape && paintBySubsurface(*shape, Old, New)) return true;
        releaseSubsurface();
        return false;
    }
    if (flushFirst_) {
        flushFirst_ = false;
        if (QWidget* widget = Widget(); widget && serverSprite_ && widget->isVisible())
            widget->repaint();
    }
    if (paintPlanned(Control, Old, New)) return true;
    // Only a plain field with the one shape on it: nothing else there to draw.
    QWidget* widget = Widget();
    const auto* shape = dynamic_cast<const TShape*>(&Control);
    if (!shape || !widget || Controls().size() != 1 || !Caption().empty()) return false;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    // A window that Qt composes on the GPU presents its whole picture at each
    // flush, over whatever the server drew.
    if (!window || !window->isExposed() || window->surfaceType() != QSurface::RasterSurface)
        return false;
    host::ServerSprite* server = serverSpriteFor(window);
    if (!server) return false;

    // All in the native window's own pixels. The new place must be whole
    // pixels there, as it is at scale 1 and 2, for the copy to be Qt's picture.
    const qreal ratio = widget->devicePixelRatioF();
    const QPointF offset = widget->mapTo(top, QPoint(0, 0));
    QPointF at;
    const QImage* sprite = shape->Sprite(New, ratio, at);
    if (!sprite) return false;
    const QPointF deviceAt = (offset + at) * ratio;
    const QPoint whole(static_cast<int>(std::lround(deviceAt.x())),
                       static_cast<int>(std::lround(deviceAt.y())));
    if (std::abs(deviceAt.x() - whole.x()) > 1e-6 || std::abs(deviceAt.y() - whole.y()) > 1e-6)
        return false;
    const QRect next(whole, sprite->size());
    // Where the figure was: every pixel it may have covered, whoever drew it.
    const QRectF was = shape->Figure(Old);
    const QRect old = QRectF((offset + was.topLeft()) * ratio, was.size() * ratio).toAlignedRect();
    // Both inside the plain fill, a pixel clear of the bevel's edge.
    const QRect fill = inner();
    const QRectF fillDevice((offset + QPointF(fill.topLeft())) * ratio,
                            QSizeF(fill.size()) * ratio);
    // Within the window and what X11 coordinates can name, too.
    const QRect plain = QRect(QPoint(static_cast<int>(std::ceil(fillDevice.left())) + 1,
                                     static_cast<int>(std::ceil(fillDevice.top())) + 1),
                              QPoint(static_cast<int>(std::floor(fillDevice.right())) - 2,
                                     static_cast<int>(std::floor(fillDevice.bottom())) - 2))
                            .intersected(QRect(QPoint(0, 0), top->size() * ratio))
                            .intersected(QRect(0, 0, 32767, 32767));
    if (!plain.contains(next) || !plain.contains(old)) return false;
    // Nothing of Qt's stands over either place: no sibling or parent clips it.
    const QRect client = QRectF(QRectF(old.united(next)).topLeft() / ratio - offset,
                                QRectF(old.united(next)).size() / ratio)
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1);
    if (!showsOnlyItself(widget, client)) return false;

    // The shape over the fill, as Qt's painting composes them, made once.
    const QColor color = ToQColor(Color(), widget->palette());
    if (sprite->cacheKey() != composedSprite_ || color.rgb() != composedFill_ ||
        composed_.isNull()) {
        composed_ = QImage(sprite->size(), QImage::Format_RGB32);
        composed_.fill(color);
        QImage figure = *sprite;
        figure.setDevicePixelRatio(1);
        QPainter painter(&composed_);
        painter.drawImage(0, 0, figure);
        painter.end();
        composedSprite_ = sprite->cacheKey();
        composedFill_ = color.rgb();
        ++composedGeneration_;
    }
    if (!server->SetImage(composed_, composedGeneration_)) return false;
    drawByServer(*server, old, next, color.rgb(), client);

    // The next frames go by a plan while nothing stands over any of the plain
    // fill, as nothing does over this frame's places.
    const QRect plainClient =
        aligned(plain.x() / ratio - offset.x(), plain.y() / ratio - offset.y(),
                plain.width() / ratio, plain.height() / ratio)
            .adjusted(-1, -1, 1, 1);
    if (showsOnlyItself(widget, plainClient))
        makePlan(*shape, New, window, server, ratio, offset, at, sprite->size(), plain,
                 color.rgb());
    return true;
}

void TPanel::drawByServer(host::ServerSprite& Server, const QRect& Old, const QRect& Next,
                          QRgb Fill, const QRect& Client) {
    QRect uncover[4];
    const int n = subtract(Old, Next, uncover);
    Server.Draw(std::span<const QRect>(uncover, static_cast<std::size_t>(n)), Fill, Next.topLeft());
    // Qt's copy of both places is out of date now.
    stale_ = unite(stale_, Client);
}

void TPanel::makePlan(const TShape& Shape, const TBox& Box, QWindow* Window,
                      host::ServerSprite* Server, qreal Ratio, QPointF Offset, QPointF At,
                      QSize Sprite, const QRect& Plain, QRgb Fill) {
    const QPointF boxAt(static_cast<double>(Box.Left), static_cast<double>(Box.Top));
    plan_ = {.Generation = planGeneration_,
             .Shape = &Shape,
             .ShapeVersion = Shape.Version(),
             .Width = Box.Right - Box.Left,
             .Height = Box.Bottom - Box.Top,
             .Color = Color(),
             .Window = Window,
             .WindowRatio = Window->devicePixelRatio(),
             .Server = Server,
             .Ratio = Ratio,
             .Offset = Offset,
             .Figure = At - boxAt,
             .FigureSize = Shape.Figure(Box).size(),
             .Sprite = Sprite,
             .Plain = Plain,
             .Fill = Fill};
    watchWidgets();
}

void TPanel::watchWidgets() {
    // Watched anew: the widgets may not be those watched last.
    for (const QPointer<QObject>& watched : planWatched_)
        if (watched) watched->removeEventFilter(planWatch_.get());
    planWatched_.clear();
    if (!planWatch_) planWatch_ = std::make_unique<PlanWatch>(this);
    const auto watch = [this](QObject* Object) {
        Object->installEventFilter(planWatch_.get());
        planWatched_.emplace_back(Object);
    };
    QWidget* level = Widget();
    watch(level);
    for (QObject* child : level->children())
        if (child->isWidgetType()) watch(child);
    for (; !level->isWindow() && level->parentWidget(); level = level->parentWidget()) {
        QWidget* parent = level->parentWidget();
        watch(parent);
        for (QObject* sibling : parent->children())
            if (sibling != level && sibling->isWidgetType()) watch(sibling);
    }
}

bool TPanel::paintPlanned(const TGraphicControl& Control, const TBox& Old, const TBox& New) {
    const FramePlan& plan = plan_;
    if (plan.Generation != planGeneration_ || plan.Shape != &Control ||
        plan.Shape->Version() != plan.ShapeVersion || Color() != plan.Color ||
        Controls().size() != 1 || !Caption().empty())
        return false;
    const auto sized = [&plan](const TBox& Box) {
        return Box.Right - Box.Left == plan.Width && Box.Bottom - Box.Top == plan.Height;
    };
    // The same window (its native window is watched: ExposeWatch), shown, at
    // the same scale.
    QWindow* window = plan.Window;
    if (!sized(Old) || !sized(New) || !window || plan.Server != serverSprite_.get() ||
        !plan.Server->HasImage(composedGeneration_) || !window->isExposed() ||
        window->devicePixelRatio() != plan.WindowRatio)
        return false;
    // As PaintFrameElsewhere works the places out, with the plan's figures.
    const double ratio = plan.Ratio;
    const double atX = plan.Offset.x() + (static_cast<double>(New.Left) + plan.Figure.x());
    const double atY = plan.Offset.y() + (static_cast<double>(New.Top) + plan.Figure.y());
    const double wasX = plan.Offset.x() + (static_cast<double>(Old.Left) + plan.Figure.x());
    const double wasY = plan.Offset.y() + (static_cast<double>(Old.Top) + plan.Figure.y());
    const double deviceX = atX * ratio, deviceY = atY * ratio;
    const double wasDeviceX = wasX * ratio, wasDeviceY = wasY * ratio;
    if (!inRange(deviceX) || !inRange(deviceY) || !inRange(wasDeviceX) || !inRange(wasDeviceY))
        return false;
    const int wholeX = floorOf(deviceX + 0.5), wholeY = floorOf(deviceY + 0.5);
    const double offX = deviceX - wholeX, offY = deviceY - wholeY;
    if (offX > 1e-6 || offX < -1e-6 || offY > 1e-6 || offY < -1e-6) return false;
    const QRect next(QPoint(wholeX, wholeY), plan.Sprite);
    const QRect old = aligned(wasDeviceX, wasDeviceY, plan.FigureSize.width() * ratio,
                              plan.FigureSize.height() * ratio);
    if (!holds(plan.Plain, next) || !holds(plan.Plain, old)) return false;
    const QRect both = unite(old, next);
    const QRect client =
        aligned(both.x() / ratio - plan.Offset.x(), both.y() / ratio - plan.Offset.y(),
                both.width() / ratio, both.height() / ratio)
            .adjusted(-1, -1, 1, 1);
    drawByServer(*plan.Server, old, next, plan.Fill, client);
    return true;
}

namespace {

// Whether a coordinate is a whole number of device pixels.
bool whole(double Value) { return std::abs(Value - std::round(Value)) < 1e-6; }

}  // namespace

bool TPanel::paintBySubsurface(const TShape& Shape, const TBox& Old, const TBox& New) {
    if (paintSubsurfacePlanned(Shape, New)) return true;
    QWidget* widget = Widget();
    if (!widget || Controls().size() != 1 || !Caption().empty()) return false;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    // A window Qt composes on the GPU, or whose surface holds a frame Qt
    // draws around the client, is left to Qt.
    if (!window || !window->isExposed() || window->surfaceType() != QSurface::RasterSurface ||
        !window->frameMargins().isNull())
        return false;
    if (subsurface_ && !subsurface_->Fits(window)) dropSubsurface();
    if (!subsurface_) {
        if (subsurfaceWindow_ == window) return false;  // tried, and none can be had
        subsurfaceWindow_ = window;
        subsurface_ = host::WaylandSprite::For(window);
        if (!subsurface_) return false;
        subsurfaceWatch_ = std::make_unique<SubsurfaceWatch>(this);
        window->installEventFilter(subsurfaceWatch_.get());
    }
    host::WaylandSprite& sprite = *subsurface_;

    // All in the surface's device pixels: the shape's image at a whole
    // device pixel, as Qt copies it there, and on the surface's own grid.
    const qreal ratio = widget->devicePixelRatioF();
    const int scale = sprite.Scale();
    const QPointF offset = widget->mapTo(top, QPoint(0, 0));
    QPointF at;
    const QImage* image = Shape.Sprite(New, ratio, at);
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied) return false;
    const QPointF deviceAt = (offset + at) * ratio;
    if (!whole(deviceAt.x()) || !whole(deviceAt.y())) return false;
    const QRect next(QPoint(static_cast<int>(std::lround(deviceAt.x())),
                            static_cast<int>(std::lround(deviceAt.y()))),
                     image->size());
    // What Qt would show of it: the part within the panel and the window,
    // cut where Qt's clip cuts, which must be at whole pixels where it cuts.
    const QRectF clip = QRectF(offset * ratio, QSizeF(widget->size()) * ratio)
                            .intersected(QRectF(QPointF(0, 0), QSizeF(top->size()) * ratio));
    const QRect shown = next.intersected(clip.toAlignedRect());
    if (shown.isEmpty()) return false;
    if (shown != next &&
        (!sprite.CanCrop() || (shown.left() != next.left() && !whole(clip.left())) ||
         (shown.top() != next.top() && !whole(clip.top())) ||
         (shown.right() != next.right() && !whole(clip.right())) ||
         (shown.bottom() != next.bottom() && !whole(clip.bottom()))))
        return false;
    const auto onGrid = [scale](int Value) { return Value % scale == 0; };
    if (!onGrid(next.x()) || !onGrid(next.y()) || !onGrid(shown.x()) || !onGrid(shown.y()) ||
        !onGrid(shown.width()) || !onGrid(shown.height()) || !onGrid(image->width()) ||
        !onGrid(image->height()))
        return false;
    // Nothing of Qt's stands over either place.
    const std::optional<QRect> was = clientPart(Old);
    const std::optional<QRect> now = clientPart(New);
    const QRect client = (was ? *was : QRect())
                             .united(now ? *now : QRect())
                             .adjusted(-1, -1, 1, 1)
                             .intersected(widget->rect());
    if (client.isEmpty() || !showsOnlyItself(widget, client)) return false;
    if (!sprite.SetImage(*image, static_cast<std::uint64_t>(image->cacheKey()))) return false;

    // The first frame goes with Qt's commit of the old place painted without
    // the shape, in one picture; the next ones at once.
    const bool entering = elsewhere_ == nullptr;
    sprite.Show(next.topLeft(), shown.translated(-next.topLeft()), entering);
    elsewhere_ = &Shape;
    elsewhereBox_ = New;
    if (entering) {
        watchWidgets();
        if (was) widget->repaint(*was);
    }
    // The next frames go by a plan while nothing stands over any of the
    // panel, at a whole scale, where the image's place in its box is the
    // same at every whole pixel.
    const QPointF boxAt(static_cast<double>(New.Left), static_cast<double>(New.Top));
    if (ratio == scale && showsOnlyItself(widget, widget->rect())) {
        const bool crops = sprite.CanCrop();
        subsurfacePlan_ = {.Generation = planGeneration_,
                           .Shape = &Shape,
                           .ShapeVersion = Shape.Version(),
                           .Width = New.Right - New.Left,
                           .Height = New.Bottom - New.Top,
                           .Window = window,
                           .WindowRatio = window->devicePixelRatio(),
                           .Ratio = ratio,
                           .Scale = scale,
                           .Offset = offset,
                           .Figure = at - boxAt,
                           .Image = image->size(),
                           .Clip = clip.toAlignedRect(),
                           .CutLeft = crops && whole(clip.left()),
                           .CutTop = crops && whole(clip.top()),
                           .CutRight = crops && whole(clip.right()),
                           .CutBottom = crops && whole(clip.bottom())};
    }
    return true;
}

bool TPanel::paintSubsurfacePlanned(const TShape& Shape, const TBox& New) {
    const SubsurfacePlan& plan = subsurfacePlan_;
    // The subsurface shows the shape (a window hidden, exposed anew or
    // rescaled took it off), and the plan is this one's.
    if (plan.Generation != planGeneration_ || plan.Shape != &Shape || elsewhere_ != &Shape ||
        !subsurface_ || Shape.Version() != plan.ShapeVersion ||
        New.Right - New.Left != plan.Width || New.Bottom - New.Top != plan.Height)
        return false;
    QWindow* window = plan.Window;
    if (!window || window->devicePixelRatio() != plan.WindowRatio) return false;
    // As paintBySubsurface works the places out, with the plan's figures.
    const double x =
        (plan.Offset.x() + (static_cast<double>(New.Left) + plan.Figure.x())) * plan.Ratio;
    const double y =
        (plan.Offset.y() + (static_cast<double>(New.Top) + plan.Figure.y())) * plan.Ratio;
    if (!inRange(x) || !inRange(y)) return false;
    const int wholeX = floorOf(x + 0.5), wholeY = floorOf(y + 0.5);
    if (x - wholeX > 1e-6 || wholeX - x > 1e-6 || y - wholeY > 1e-6 || wholeY - y > 1e-6)
        return false;
    const QRect next(QPoint(wholeX, wholeY), plan.Image);
    const QRect shown = overlap(next, plan.Clip);
    if (shown.isEmpty()) return false;
    if ((shown.left() != next.left() && !plan.CutLeft) ||
        (shown.top() != next.top() && !plan.CutTop) ||
        (shown.right() != next.right() && !plan.CutRight) ||
        (shown.bottom() != next.bottom() && !plan.CutBottom))
        return false;
    const int scale = plan.Scale;
    const auto onGrid = [scale](int Value) { return Value % scale == 0; };
    if (!onGrid(next.x()) || !onGrid(next.y()) || !onGrid(shown.x()) || !onGrid(shown.y()) ||
        !onGrid(shown.width()) || !onGrid(shown.height()))
        return false;
    subsurface_->Show(next.topLeft(), shown.translated(-next.topLeft()), false);
    elsewhereBox_ = New;
    return true;
}

void TPanel::releaseSubsurface() {
    if (!elsewhere_) return;
    elsewhere_ = nullptr;
    if (subsurface_) subsurface_->Hide();
    // Qt paints the shape where the subsurface showed it; its commit takes
    // the subsurface off the screen in the same picture.
    if (QWidget* widget = Widget())
        if (const std::optional<QRect> part = clientPart(elsewhereBox_)) widget->update(*part);
}

void TPanel::dropSubsurface() {
    releaseSubsurface();
    subsurfaceWatch_.reset();
    subsurface_.reset();
    subsurfaceWindow_ = nullptr;
}

void TPanel::Repainted(const QRegion& Region) const {
    // What Qt painted is up to date in its copy; its region, not its bounds.
    if (!stale_.isEmpty() && QRegion(stale_).subtracted(Region).isEmpty()) stale_ = QRect();
}

void TPanel::BoundsChanged(const TBox& Old) {
    dropPlan();
    // Qt moves an opaque widget by copying its own pixels: those of the
    // places the server drew over are painted anew first.
    QWidget* widget = Widget();
    if (widget && !stale_.isEmpty()) {
        widget->repaint(stale_);
        stale_ = QRect();
    }
    TWinControl::BoundsChanged(Old);
}

void TPanel::SetBevelOuter(TBevelCut Value) {
    if (Value == bevelOuter_) return;
    bevelOuter_ = Value;
    dropPlan();
    if (Widget()) Widget()->update();
}

void TPanel::CaptionChanged() {
    dropPlan();
    if (Widget()) Widget()->update();
}

void TPanel::PaintArea(QPainter& Painter, const QRect& Area) const {
    const QWidget* widget = Widget();
    const QRect client = widget->rect();
    const QPalette& palette = widget->palette();
    Painter.setClipRect(Area);

    QRect inner = client;
    if (bevelOuter_ != bvNone && client.width() > 1 && client.height() > 1) {
        const QColor light = ToQColor(clBtnHighlight, palette);
        const QColor dark = ToQColor(clBtnShadow, palette);
        const QColor topLeft = bevelOuter_ == bvRaised ? light : dark;
        const QColor bottomRight = bevelOuter_ == bvRaised ? dark : light;
        const int right = client.right(), bottom = client.bottom();
        Painter.fillRect(QRect(0, 0, client.width() - 1, 1), topLeft);
        Painter.fillRect(QRect(0, 1, 1, client.height() - 2), topLeft);
        Painter.fillRect(QRect(right, 0, 1, client.height()), bottomRight);
        Painter.fillRect(QRect(0, bottom, client.width() - 1, 1), bottomRight);
        inner = client.adjusted(1, 1, -1, -1);
    }
    Painter.fillRect(inner.intersected(Area), ToQColor(Color(), palette));
    if (!Caption().empty()) {
        Painter.setPen(palette.color(QPalette::WindowText));
        Painter.drawText(inner, Qt::AlignCenter, QString::fromStdString(Caption()));
    }
    PaintGraphicControls(Painter, Area, elsewhere_);
}

}  // namespace platform
