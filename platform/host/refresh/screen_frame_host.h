// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The program's frame clock, on the screen's refresh.
#pragma once

#include <memory>

#include "refresh/frame_clock.h"

namespace platform::host {

// A frame clock whose slots come from the X server's Present vblanks where it
// offers them, a Wayland compositor's frame callbacks under Wayland, else the
// screen's refresh rate, else 60 Hz; its timer is a timerfd opened now, so
// that no descriptor is needed while the program runs. Qt's application must
// exist, and the clock must go before it does.
std::unique_ptr<FrameClock> MakeScreenFrameClock();

}  // namespace platform::host
