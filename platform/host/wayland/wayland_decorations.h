// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Who draws a top-level window's decoration under Wayland. A compositor draws it
// only where it offers server-side decorations (KWin, sway); elsewhere
// (Weston, GNOME's mutter) the client must draw its own: the program does, in
// the user's style, unless the user asks for Qt's (QT_WAYLAND_DECORATION on
// Qt 6.8, an EGL client-buffer integration on Qt 6.4).
#pragma once

#include "display/placement.h"

class QWindow;

namespace platform::host {

enum class WaylandDecorations {
    NotWayland,  // X11 or offscreen: the window manager's business, or none
    Compositor,  // the compositor draws it around the client (server-side)
    Qt,          // Qt's own decoration, as the user asked
    Program,     // the program's own (DrawnDecoration)
    None,        // asked for none (QT_WAYLAND_DISABLE_WINDOWDECORATION)
};

// Decided once, on the first call after the application object exists: asks
// the compositor, on Qt's connection.
WaylandDecorations WhoDrawsWaylandDecorations();

// Whether the compositor draws the decoration of a toplevel that leaves the
// choice to it (zxdg_decoration_manager_v1, server-side mode), asked on Qt's
// connection (or, where it cannot be had, on one of its own to
// WAYLAND_DISPLAY). False where it offers no such thing, cannot be asked within
// a short deadline, or Qt's connection cannot be had and was handed over in
// WAYLAND_SOCKET (it cannot be opened twice).
bool CompositorDrawsDecorations();

// Qt's wl_display; null off Wayland or on a Qt release whose platform native
// interface was not read for it.
void* QtWaylandDisplay();

// A function of the Wayland module (wayland_probe.cpp, wayland_subsurface.cpp),
// loaded on the first call; null where the module cannot be loaded.
void* WaylandModuleSymbol(const char* Name);

// The margins of the decoration Qt draws around Window under Wayland; all 0
// elsewhere, where Qt draws none, or where Window has no native window yet.
DecorationMargins QtDecorationMargins(const QWindow* Window);

}  // namespace platform::host
