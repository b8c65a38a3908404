// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// What Qt's own Wayland connection holds once Qt has started.
#pragma once

namespace platform::host {

// Whether Qt's Wayland connection has the compositor's wl_compositor, which
// every window's surface is made from. Qt 6.4 goes on where the connection
// broke before the compositor's globals came (its own thread finds the break
// later, or not before the first window), and its first window then crashes
// on the missing object. True off Wayland, and where the answer is not read
// (Qt other than 6.4 to 6.8).
bool QtHasWaylandCompositor();

}  // namespace platform::host
