// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The Wayland probe module's one entry point (see wayland_probe.cpp).
#pragma once

extern "C" {

// 1 where the compositor at WAYLAND_DISPLAY draws the decoration of a toplevel that
// leaves the choice to it (zxdg_decoration_manager_v1, server-side mode); 0
// where it offers no such thing, cannot be reached, or does not answer within
// a short deadline. Asked on QtDisplay (Qt's wl_display, read by Qt's threads
// meanwhile) in an event queue of the probe's own; where it is null, on a
// connection of the probe's own to WAYLAND_DISPLAY. AppId is the toplevel's
// app id, or null for none.
int tivolan_compositor_draws_decorations(void* QtDisplay, const char* AppId);
}
