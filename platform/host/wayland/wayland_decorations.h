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

// What the choice rests on.
struct WaylandDecorationFacts {
    bool onWayland = false;
    bool compositorDraws = false;  // see CompositorAnswer::drawsDecorations
    bool disabled = false;         // QT_WAYLAND_DISABLE_WINDOWDECORATION
    bool qtDraws = false;          // the user asked for Qt's
    // See CompositorAnswer::showsWindowMenu; asked apart, after the first
    // frame (SettleCompositorWindowMenu).
    bool compositorMenu = false;
};
WaylandDecorations DecideWaylandDecorations(const WaylandDecorationFacts& Facts);

// The start-up step that settles who draws: the facts of this process (the
// compositor is asked, on Qt's connection), or those given.
// Made once Qt's application exists and the program's identity is set, before
// the first window.
void SettleWaylandDecorations();
void SettleWaylandDecorations(const WaylandDecorationFacts& Facts);

// As settled; NotWayland until then.
WaylandDecorations WhoDrawsWaylandDecorations();

// Whether the program's decoration asks the compositor for the window menu
// (xdg_toplevel.show_window_menu), as settled: only where the program draws
// the decoration and the compositor says it shows one. False until settled.
bool CompositorShowsWindowMenu();

// The step that asks the compositor whether it shows a window menu, where the
// program draws the decoration (as settled before); made once the first frame
// is on the screen, so that it costs start-up nothing.
void SettleCompositorWindowMenu();

// What the compositor says of a toplevel's decoration, or (WindowMenu) of its
// window menu, asked on Qt's connection (or, where it cannot be had, on one of
// its own to WAYLAND_DISPLAY). All false where it cannot be asked within a
// short deadline, or Qt's connection cannot be had and was handed over in
// WAYLAND_SOCKET (it cannot be opened twice).
struct CompositorAnswer {
    // It draws the decoration of a toplevel that leaves the choice to it
    // (zxdg_decoration_manager_v1, server-side mode).
    bool drawsDecorations = false;
    // It says it shows a window menu of its own on request (xdg_toplevel's
    // wm_capabilities, from xdg_wm_base version 5). A compositor whose shell
    // is older cannot say: the program shows its own.
    bool showsWindowMenu = false;
};
CompositorAnswer AskCompositor(bool WindowMenu);

// Qt's wl_display; null off Wayland or on a Qt release whose platform native
// interface was not read for it.
void* QtWaylandDisplay();

// A function of the Wayland module (wayland_probe.cpp, wayland_subsurface.cpp),
// loaded on the first call; null where the module cannot be loaded. The
// module lies beside the program, so the answer is the same whenever asked.
void* WaylandModuleSymbol(const char* Name);

// The margins of the decoration Qt draws around Window under Wayland; all 0
// elsewhere, where Qt draws none, or where Window has no native window yet.
DecorationMargins QtDecorationMargins(const QWindow* Window);

}  // namespace platform::host
