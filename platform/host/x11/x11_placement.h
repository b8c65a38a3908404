// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Placing a top-level window's frame on an X11 screen to the screen's pixel,
// at any scale factor, with the decoration the window manager really gives it.
#pragma once

#include <functional>

#include "display/placement.h"

class QWindow;

namespace platform::host {

// Window has just been shown (its geometry is the one asked for); Margins
// are the decoration's widths the client was placed inside, in the screen's
// pixels (none where the manager had not answered). Once the window manager
// has framed and placed the window (at its first exposure), and again
// whenever the manager's _NET_FRAME_EXTENTS change, the decoration is
// measured: the manager's extents, or where it sets none (or only zeros), the
// frame window around the client. Where the outer bounds are then not those
// asked, fitted to the screen as FitInto says in the screen's own pixels (a
// decoration not accounted for, a place the manager chose), the client is
// resized and moved in one request so that they are, and Found is told of the
// decoration. Where the manager (a tiling one) or the user has sized or moved
// the window otherwise, it stays as they made it and nothing more is done.
// Off xcb, nothing.
void HoldFrameInPlace(QWindow* Window, const DecorationMargins& Margins,
                      std::function<void(const DecorationMargins&)> Found);

}  // namespace platform::host
