// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The widths of a frame around a window's client.
#pragma once

namespace platform::host {

struct FrameMargins {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

}  // namespace platform::host
