// Where a top-level window goes when its place would leave part of it off the
// screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

// The top-left corner for a frame of Size at TopLeft, moved as little as
// needed to lie inside Area; on an axis where the frame is larger than Area it
// starts where Area starts. (A QRect of the frame could overflow: the place
// and size are whatever the program asked for.)
QPoint FitInto(QPoint TopLeft, QSize Size, const QRect& Area);

}  // namespace platform
