// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Fitting a window, with its decoration, into the screen's available area, axis by axis.
#include "display/placement.h"

#include <algorithm>
#include <cstdint>

namespace platform::host {

namespace {

struct Span {
    std::int64_t start, length;
    std::int64_t end() const { return start + length; }
};

// Inside the area where it fits; else on the screen, over the whole area;
// else from the area's start (Far false) or ending at its end (Far true).
int fit(std::int64_t Start, std::int64_t Length, Span Area, Span Screen, bool Far) {
    if (Length <= Area.length)
        return static_cast<int>(std::clamp(Start, Area.start, Area.end() - Length));
    if (Length <= Screen.length && Screen.start <= Area.start && Area.end() <= Screen.end()) {
        // Both bounds hold whenever the area lies on the screen.
        const std::int64_t low = std::max(Screen.start, Area.end() - Length);
        const std::int64_t high = std::min(Area.start, Screen.end() - Length);
        return static_cast<int>(std::clamp(Start, low, high));
    }
    return static_cast<int>(Far ? Area.end() - Length : Area.start);
}

}  // namespace

QPoint FitInto(QPoint TopLeft, QSize Size, const QRect& Area, const QRect& Screen) {
    // Too wide, it ends at the area's right edge, where the title bar has its
    // close button; too tall, it starts at the top, title bar and all.
    return {fit(TopLeft.x(), Size.width(), {Area.x(), Area.width()}, {Screen.x(), Screen.width()},
                true),
            fit(TopLeft.y(), Size.height(), {Area.y(), Area.height()},
                {Screen.y(), Screen.height()}, false)};
}

}  // namespace platform::host
