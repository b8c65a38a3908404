// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The size of the frame that an X11 window manager will put around a window,
// asked for before the window is mapped so that the outer size can be exact
// at once.
#pragma once

#include <cstdint>

#include "frame_margins.h"

class QWindow;

namespace platform::host {

// On X11 with a window manager that offers _NET_REQUEST_FRAME_EXTENTS: Send()
// asks for the frame of Window's native window (which must exist), and
// Receive() waits briefly for the answer. Asking early lets the window manager
// answer while the window is being built. Elsewhere, or without an answer, all
// margins are 0.
class FrameExtentsRequest {
  public:
    void Send(const QWindow* Window);
    FrameMargins Receive();

  private:
    std::uint32_t window_ = 0;  // 0: nothing was asked
    std::uint32_t extentsAtom_ = 0;
};

}  // namespace platform::host
