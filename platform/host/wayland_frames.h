// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Who draws a top-level window's frame under Wayland. A compositor draws it
// only where it offers server-side decorations (KWin, sway); elsewhere
// (Weston, GNOME's mutter) the client must draw its own: the program does, in
// the user's style, unless the user asks for Qt's (QT_WAYLAND_DECORATION on
// Qt 6.8, an EGL client-buffer integration on Qt 6.4).
#pragma once

namespace platform::host {

enum class WaylandFrames {
    NotWayland,  // X11 or offscreen: the window manager's business, or none
    Compositor,  // the compositor draws it around the client (server-side)
    Qt,          // Qt's own decoration, as the user asked
    Program,     // the program's own (DrawnFrame)
    None,        // asked for none (QT_WAYLAND_DISABLE_WINDOWDECORATION)
};

// What the choice rests on.
struct WaylandFrameFacts {
    bool onWayland = false;
    bool compositorDraws = false;  // see CompositorDrawsFrames
    bool disabled = false;         // QT_WAYLAND_DISABLE_WINDOWDECORATION
    bool qtDraws = false;          // the user asked for Qt's
};
WaylandFrames DecideWaylandFrames(const WaylandFrameFacts& Facts);

// The start-up step that settles who draws: the facts of this process (the
// compositor is asked over a short connection of its own), or those given.
// Made once Qt's application exists and the program's identity is set, before
// the first window.
void SettleWaylandFrames();
void SettleWaylandFrames(const WaylandFrameFacts& Facts);

// As settled; NotWayland until then.
WaylandFrames WhoDrawsWaylandFrames();

// Whether the compositor at WAYLAND_DISPLAY draws the frame of a toplevel that
// leaves the choice to it (zxdg_decoration_manager_v1, server-side mode). False
// where it offers no such thing, cannot be asked within a short deadline, or
// the connection was handed over in WAYLAND_SOCKET (it cannot be had twice).
bool CompositorDrawsFrames();

// A function of the Wayland module (wayland_probe.cpp, wayland_subsurface.cpp),
// loaded on the first call; null where the module cannot be loaded. The
// module lies beside the program, so the answer is the same whenever asked.
void* WaylandModuleSymbol(const char* Name);

}  // namespace platform::host
