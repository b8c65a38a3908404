// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Placing a top-level window's frame on an X11 screen to the screen's pixel,
// at any scale factor.
#pragma once

#include "frame_margins.h"

class QWindow;

namespace platform::host {

// Window's native window exists, not yet shown; Margins are its frame's, in
// the screen's pixels. Once the window manager has framed and placed it (at
// its first exposure), where the frame does not lie wholly on the screen's
// work area, the window is moved as FitInto says, counted in the screen's own
// pixels: a scaled window's logical pixels cannot name every one of them, and
// the frame's margins are not scaled. Off xcb, nothing.
void FitFrameInScreenPixels(QWindow* Window, const FrameMargins& Margins);

}  // namespace platform::host
