// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The frame Qt draws itself around a window under Wayland.
#pragma once

#include "frame_margins.h"

class QWindow;

namespace platform::host {

// The margins of the frame Qt draws around Window under Wayland; all 0
// elsewhere, where Qt draws none, or where Window has no native window yet.
FrameMargins QtFrameMargins(const QWindow* Window);

}  // namespace platform::host
