// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Fitting a window's frame into the screen's available area, axis by axis.
#include "placement.h"

#include <algorithm>
#include <cstdint>

namespace platform::host {

namespace {

// Inside the area where it fits; else from its start (Far false) or ending at
// its end (Far true).
int fit(int Start, int Length, int AreaStart, int AreaLength, bool Far) {
    const std::int64_t start = AreaStart, length = Length, areaLength = AreaLength;
    if (length > areaLength) return static_cast<int>(Far ? start + areaLength - length : start);
    return static_cast<int>(std::clamp<std::int64_t>(Start, start, start + areaLength - length));
}

}  // namespace

QPoint FitInto(QPoint TopLeft, QSize Size, const QRect& Area) {
    // Too wide, it ends at the area's right edge, where the title bar has its
    // close button; too tall, it starts at the top, title bar and all.
    return {fit(TopLeft.x(), Size.width(), Area.x(), Area.width(), true),
            fit(TopLeft.y(), Size.height(), Area.y(), Area.height(), false)};
}

}  // namespace platform::host
