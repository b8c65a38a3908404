// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "display.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

namespace platform::host {

// Tells which window system Qt runs on and reaches its xcb connection, window ids and atoms. The
// connection and window lookups test the platform first and give null or 0 off X11; the atom
// lookups use the connection they are handed.
bool OnX11() { return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb"); }

// A prefix test, since Qt also has plugin names such as wayland-egl.
bool OnWayland() {
    return qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

xcb_connection_t* X11Connection() {
    if (!OnX11()) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t X11Window(const QWindow* Window) {
    // Without a handle, winId() would create the native window as a side effect.
    if (!Window || !Window->handle() || !OnX11()) return 0;
    return static_cast<std::uint32_t>(Window->winId());
}

std::vector<std::uint32_t> X11Atoms(xcb_connection_t* Connection,
                                    std::initializer_list<std::string_view> Names,
                                    bool OnlyIfExists) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(Names.size());
    // All requests go out before the first reply is awaited, so three names cost about one round
    // trip, not three.
    for (const std::string_view name : Names)
        cookies.push_back(xcb_intern_atom(Connection, OnlyIfExists ? 1 : 0,
                                          static_cast<std::uint16_t>(name.size()), name.data()));
    std::vector<std::uint32_t> atoms;
    atoms.reserve(Names.size());
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(Connection, cookie, nullptr);
        // A failed request still adds an entry, keeping atoms in step with Names.
        atoms.push_back(reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE});
        std::free(reply);
    }
    return atoms;
}

std::uint32_t X11Atom(xcb_connection_t* Connection, std::string_view Name, bool OnlyIfExists) {
    return X11Atoms(Connection, {Name}, OnlyIfExists).front();
}

}  // namespace platform::host
