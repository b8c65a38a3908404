// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// What a frame shown past Qt's painting rests on among Qt's widgets: that
// nothing stands over the place, and a watch that tells when that may change.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

// Whether Area (in Widget's coordinates) shows Widget's own pixels only: it
// lies within Widget and every parent up to the window, and no other visible
// widget stands over it, neither a child of Widget nor a sibling stacked above
// Widget or above one of its parents. Asked every frame: it walks the few
// widgets there are and makes no region, as Qt's visibleRegion() does; and it
// counts a widget over the place even where that widget paints nothing.
bool ShowsOnlyItself(const QWidget* Widget, QRect Area);

// Watches a widget, what is on it, each parent up to the window and every
// widget beside them, and calls Changed when one of them moves, is resized,
// shown or hidden, restacked, reparented, or gets another palette, style,
// screen, native window or scale; Moved says whether the widget itself or a
// parent of it moved or was resized.
class WidgetWatch final : public QObject {
  public:
    explicit WidgetWatch(std::function<void(bool Moved)> Changed) : changed_(std::move(Changed)) {}
    ~WidgetWatch() override;
    // Watches Widget and those around it anew: they may not be those watched last.
    void Watch(QWidget* Widget);

  protected:
    bool eventFilter(QObject* Object, QEvent* Event) override;

  private:
    void forget();

    std::function<void(bool)> changed_;
    QPointer<QWidget> widget_;
    std::vector<QPointer<QObject>> watched_;  // what the filter is installed on
};

}  // namespace platform
