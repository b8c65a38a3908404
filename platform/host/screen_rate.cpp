// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "screen_rate.h"

#include <QGuiApplication>
#include <QScreen>

#include "frame_clock.h"

namespace platform::host {

// Derives a period in nanoseconds from Qt's refresh rate and keeps it within VblankGrid's limits.
std::int64_t ScreenPeriodNs() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen or a rate of 1 Hz or less counts as 60 Hz.
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    // Truncated: 60 Hz gives 16666666 ns.
    const auto period = static_cast<std::int64_t>(1e9 / rate);
    return period >= VblankGrid::kMinPeriodNs && period <= VblankGrid::kMaxPeriodNs ? period
                                                                                    : k60HzPeriodNs;
}

}  // namespace platform::host
