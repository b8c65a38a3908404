// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The panel's painting: bevel, fill, caption, then the graphic controls on it.
#include "platform/panel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QSurface>
#include <QWindow>
#include <cmath>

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

// Box less Cut: at most four rectangles, appended to Out.
int subtract(const QRect& Box, const QRect& Cut, QRect* Out) {
    const QRect overlap = Box.intersected(Cut);
    if (overlap.isEmpty()) {
        Out[0] = Box;
        return 1;
    }
    int n = 0;
    if (overlap.top() > Box.top())
        Out[n++] = QRect(Box.left(), Box.top(), Box.width(), overlap.top() - Box.top());
    if (overlap.bottom() < Box.bottom())
        Out[n++] =
            QRect(Box.left(), overlap.bottom() + 1, Box.width(), Box.bottom() - overlap.bottom());
    if (overlap.left() > Box.left())
        Out[n++] = QRect(Box.left(), overlap.top(), overlap.left() - Box.left(), overlap.height());
    if (overlap.right() < Box.right())
        Out[n++] = QRect(overlap.right() + 1, overlap.top(), Box.right() - overlap.right(),
                         overlap.height());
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
// copy of the pixels, the parts the server drew over are painted anew.
class TPanel::ExposeWatch final : public QObject {
  public:
    explicit ExposeWatch(TPanel* Panel) : panel_(Panel) {}

  protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && !panel_->stale_.isEmpty()) {
            if (QWidget* widget = panel_->Widget()) widget->update(panel_->stale_);
            panel_->stale_ = QRect();
        }
        return false;
    }

  private:
    TPanel* panel_;
};

TPanel::TPanel(TComponent* Owner) : TWinControl(Owner, new PanelWidget(this)) { SetTabStop(false); }

TPanel::~TPanel() = default;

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
        serverSprite_ = host::ServerSprite::For(Window);
        composed_ = QImage();
        exposeWatch_.reset();
        if (serverSprite_) {
            exposeWatch_ = std::make_unique<ExposeWatch>(this);
            Window->installEventFilter(exposeWatch_.get());
        }
    }
    return serverSprite_.get();
}

bool TPanel::PaintFrameElsewhere(const TGraphicControl& Control, const TBox& Old, const TBox& New) {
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

    QRect uncover[4];
    const int n = subtract(old, next, uncover);
    server->Draw(std::span<const QRect>(uncover, static_cast<std::size_t>(n)), color.rgb(),
                 next.topLeft());
    // Qt's copy of both places is out of date now.
    stale_ = stale_.united(client);
    return true;
}

void TPanel::Repainted(const QRegion& Region) const {
    // What Qt painted is up to date in its copy; its region, not its bounds.
    if (!stale_.isEmpty() && QRegion(stale_).subtracted(Region).isEmpty()) stale_ = QRect();
}

void TPanel::BoundsChanged(const TBox& Old) {
    // Qt moves an opaque widget by copying its own pixels: those of the
    // places the server drew over are painted anew first.
    if (QWidget* widget = Widget(); widget && !stale_.isEmpty()) {
        widget->repaint(stale_);
        stale_ = QRect();
    }
    TWinControl::BoundsChanged(Old);
}

void TPanel::SetBevelOuter(TBevelCut Value) {
    if (Value == bevelOuter_) return;
    bevelOuter_ = Value;
    if (Widget()) Widget()->update();
}

void TPanel::CaptionChanged() {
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
    PaintGraphicControls(Painter, Area);
}

}  // namespace platform
