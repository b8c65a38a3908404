// Fitting a window's frame into the screen's available area, axis by axis.
#include "platform/placement.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

int fit(int Start, int Length, int AreaStart, int AreaLength) {
    const std::int64_t last =
        std::int64_t{AreaStart} + std::max<std::int64_t>(0, std::int64_t{AreaLength} - Length);
    return static_cast<int>(std::clamp<std::int64_t>(Start, AreaStart, last));
}

}  // namespace

QPoint FitInto(QPoint TopLeft, QSize Size, const QRect& Area) {
    return {fit(TopLeft.x(), Size.width(), Area.x(), Area.width()),
            fit(TopLeft.y(), Size.height(), Area.y(), Area.height())};
}

}  // namespace platform
