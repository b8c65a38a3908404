// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Asking Qt's widgets whether a place shows one widget alone, and watching
// them for what could change the answer.
#include "platform/widget_watch.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

namespace platform {

// Climbs from a widget to its window, testing a rectangle against whatever is stacked over it, and
// keeps an event filter on the widgets that test looks at. The test holds no state and works
// afresh on each call. The watch holds a snapshot: Watch() drops the old filters and installs new
// ones, and eventFilter() only reports through changed_. A widget added later is therefore not
// filtered until Watch() runs again.
bool ShowsOnlyItself(const QWidget* Widget, QRect Area) {
    // geometry() is in the parent's coordinates, so Place must be in those of the widget whose
    // children are tested. A child that is a window of its own is placed on the screen and does
    // not count.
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
        // Into the parent's coordinates, for its children and the next level: (0, 0) in a widget
        // at (20, 30) becomes (20, 30).
        Area.translate(level->pos());
        // A parent's children are kept in stacking order, the lowest first.
        bool above = false;
        for (const QObject* sibling : parent->children()) {
            if (above && over(sibling, Area)) return false;
            // Set after the test, so level is never found to cover itself.
            above = above || sibling == level;
        }
    }
    return level->rect().contains(Area);
}

WidgetWatch::~WidgetWatch() { forget(); }

void WidgetWatch::forget() {
    // A watched object destroyed meanwhile has left a null QPointer and is skipped.
    for (const QPointer<QObject>& watched : watched_)
        if (watched) watched->removeEventFilter(this);
    watched_.clear();
}

void WidgetWatch::Watch(QWidget* Widget) {
    forget();
    widget_ = Widget;
    const auto watch = [this](QObject* Object) {
        Object->installEventFilter(this);
        watched_.emplace_back(Object);
    };
    QWidget* level = Widget;
    watch(level);
    for (QObject* child : level->children())
        if (child->isWidgetType()) watch(child);
    // Siblings below level are watched too, as restacking may raise them.
    for (; !level->isWindow() && level->parentWidget(); level = level->parentWidget()) {
        QWidget* parent = level->parentWidget();
        watch(parent);
        for (QObject* sibling : parent->children())
            if (sibling != level && sibling->isWidgetType()) watch(sibling);
    }
}

bool WidgetWatch::eventFilter(QObject* Object, QEvent* Event) {
    switch (Event->type()) {
        case QEvent::Move:
        case QEvent::Resize: {
            QWidget* widget = widget_;
            changed_(widget &&
                     (Object == widget || (Object->isWidgetType() &&
                                           static_cast<QWidget*>(Object)->isAncestorOf(widget))));
            break;
        }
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
            changed_(false);
            break;
        default:
            break;
    }
    // The event still goes on to the widget.
    return false;
}

}  // namespace platform
