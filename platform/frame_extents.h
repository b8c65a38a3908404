// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The size of the frame that the window manager will put around a window, asked
// for before the window is mapped so that the outer size can be exact at once.
#pragma once

#include <cstdint>

class QWidget;

namespace platform {

struct FrameMargins {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// Where Qt draws the frame itself (Wayland): the margins of the frame it
// draws around Window, all 0 when Qt draws none or the window has no handle.
FrameMargins QtDrawnFrame(const QWidget* Window);

// On X11 with a window manager that offers _NET_REQUEST_FRAME_EXTENTS: Send()
// creates the native window and asks; Receive() waits briefly for the answer.
// Asking early lets the window manager answer while the window is being built.
// Elsewhere, or without an answer, all margins are 0.
class FrameExtentsRequest {
  public:
    void Send(QWidget* Window);
    FrameMargins Receive();

  private:
    QWidget* qtFramed_ = nullptr;  // a window whose frame Qt draws
    std::uint32_t window_ = 0;     // 0: nothing was asked
    std::uint32_t extentsAtom_ = 0;
};

}  // namespace platform
