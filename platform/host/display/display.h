// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// What the display is: the window system Qt runs on, and under X11 Qt's own
// connection and the atoms asked of it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

struct xcb_connection_t;
class QWindow;

namespace platform::host {

// Qt draws on an X11 server through xcb. Other platforms may offer Qt's X11
// interface too (offscreen does, with a connection of its own or none): only
// xcb's windows are X11 windows.
bool OnX11();
// Qt draws on a Wayland compositor.
bool OnWayland();

// Qt's own xcb connection, or null off X11 or before Qt's application exists.
xcb_connection_t* X11Connection();
// Window's native X11 window, 0 where it has none (yet) or is no X11 window.
std::uint32_t X11Window(const QWindow* Window);

// The atoms of Names in one round trip, in order; 0 (None) for a name the
// server does not know, or, unless OnlyIfExists, could not intern. Those of
// Qt's connection are remembered: asked again, they cost no round trip.
std::vector<std::uint32_t> X11Atoms(xcb_connection_t* Connection,
                                    std::initializer_list<std::string_view> Names,
                                    bool OnlyIfExists = false);
std::uint32_t X11Atom(xcb_connection_t* Connection, std::string_view Name,
                      bool OnlyIfExists = false);

// The 32-bit values (CARDINALs, ATOMs, WINDOWs) of Property on Window, where
// it is set with Type; none where it is not set so. One round trip.
std::optional<std::vector<std::uint32_t>> X11Property32(xcb_connection_t* Connection,
                                                        std::uint32_t Window,
                                                        std::uint32_t Property, std::uint32_t Type);

}  // namespace platform::host
