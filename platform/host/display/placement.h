// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A top-level window's place on the screen: the decoration around it, and where
// it goes when its place would leave part of it off the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform::host {

// The widths of the decoration around a window's client: what the window
// manager, the compositor, Qt or the program draws there.
struct DecorationMargins {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// The top-left corner for a decorated window of Size at TopLeft, moved as little as
// needed to lie inside Area, the work area of Screen. Along an axis where the
// window is larger than Area but not than Screen, it stays on Screen, covering
// Area and as little beside it (a panel) as it can. Along one where it is
// larger than Screen too, it ends where Area ends, so that the close button
// at the title bar's right stays visible, or starts where Area starts, so
// that the title bar does. (A QRect of the window could overflow: the place
// and size are whatever the program asked for.)
QPoint FitInto(QPoint TopLeft, QSize Size, const QRect& Area, const QRect& Screen);

}  // namespace platform::host
