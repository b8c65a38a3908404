// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The size of the decoration that an X11 window manager will put around a
// window, asked for before the window is mapped so that the outer size can be
// exact at once.
#pragma once

#include <chrono>
#include <cstdint>

#include "display/placement.h"

class QWindow;

namespace platform::host {

// On X11 with a window manager: Send() asks for the decoration of Window's
// native window (which must exist) with _NET_REQUEST_FRAME_EXTENTS, whether
// or not the manager lists the request (some answer all the same), and
// Receive() waits for the answer until a few milliseconds after Send(). Asking
// early lets the window manager answer while the window is being built.
// Elsewhere, or without an answer in time, all margins are 0; what comes
// later is taken after the map (x11_placement.h).
class DecorationExtentsRequest {
  public:
    void Send(const QWindow* Window);
    DecorationMargins Receive();

  private:
    std::uint32_t window_ = 0;  // 0: nothing was asked
    std::uint32_t extentsAtom_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace platform::host
