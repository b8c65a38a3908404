// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The screen's refresh period as Qt reports it.
#pragma once

#include <cstdint>

namespace platform::host {

// One refresh period of the primary screen; 60 Hz where it does not say or
// says what no screen does.
std::int64_t ScreenPeriodNs();

}  // namespace platform::host
