// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Where a top-level window goes when its place would leave part of it off the
// screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform::host {

// The top-left corner for a frame of Size at TopLeft, moved as little as
// needed to lie inside Area, the work area of Screen. Along an axis where the
// frame is larger than Area but not than Screen, it stays on Screen, covering
// Area and as little beside it (a panel) as it can. Along one where it is
// larger than Screen too, it ends where Area ends, so that the close button
// at the title bar's right stays visible, or starts where Area starts, so
// that the title bar does. (A QRect of the frame could overflow: the place
// and size are whatever the program asked for.)
QPoint FitInto(QPoint TopLeft, QSize Size, const QRect& Area, const QRect& Screen);

}  // namespace platform::host
