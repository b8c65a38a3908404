// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The Wayland probe module's entry points for the toplevel's decoration (see
// wayland_probe.cpp).
#pragma once

#include <stdint.h>

extern "C" {

// What the compositor says of the toplevels it is given.
struct TivolanCompositorAnswer {
    // 1 where it draws the decoration of a toplevel that leaves the choice to
    // it (zxdg_decoration_manager_v1, server-side mode); 0 where it offers no
    // such thing.
    int drawsDecorations;
    // 1 where it shows a window menu of its own on request (xdg_toplevel's
    // wm_capabilities list window_menu), 0 where it says it shows none, -1
    // where it cannot say (xdg_wm_base before version 5).
    int windowMenu;
};

// Asks the compositor at WAYLAND_DISPLAY about the decoration (WindowMenu 0)
// or about the window menu (WindowMenu 1; drawsDecorations is then 0); all 0
// where it cannot be reached or does not answer within a short deadline.
// Asked on QtDisplay (Qt's wl_display, read by Qt's threads meanwhile) in an
// event queue of the probe's own; where it is null, on a connection of the
// probe's own to WAYLAND_DISPLAY. AppId is the toplevel's app id, or null for
// none.
void tivolan_ask_compositor(void* QtDisplay, const char* AppId, int WindowMenu,
                            TivolanCompositorAnswer* Answer);

// Asks the compositor for the window menu of Toplevel (Qt's xdg_toplevel on
// QtDisplay) at X, Y (surface-local), for the input event Serial of Seat.
void tivolan_show_window_menu(void* QtDisplay, void* Toplevel, void* Seat, uint32_t Serial,
                              int32_t X, int32_t Y);
}
