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
// needed to lie inside Area. A frame wider than Area ends where Area ends, so
// that the close button at the title bar's right stays on the screen; one
// taller than Area starts where Area starts, so that the title bar does. (A
// QRect of the frame could overflow: the place and size are whatever the
// program asked for.)
QPoint FitInto(QPoint TopLeft, QSize Size, const QRect& Area);

}  // namespace platform::host
