// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "display/display.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <string>

namespace platform::host {

bool OnX11() { return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb"); }

bool OnWayland() {
    return qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

xcb_connection_t* X11Connection() {
    if (!OnX11()) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t X11Window(const QWindow* Window) {
    if (!Window || !Window->handle() || !OnX11()) return 0;
    return static_cast<std::uint32_t>(Window->winId());
}

std::vector<std::uint32_t> X11Atoms(xcb_connection_t* Connection,
                                    std::initializer_list<std::string_view> Names,
                                    bool OnlyIfExists) {
    // Atoms live as long as the server: those of Qt's connection are asked
    // once, so that a request made in the middle of start-up waits for none.
    // Only the main thread uses Qt's connection, and one display at a time.
    struct Known {
        std::string name;
        bool onlyIfExists;
        std::uint32_t atom;
    };
    static std::vector<Known> known;
    const bool cached = Connection == X11Connection();
    const auto find = [&](std::string_view Name) -> const Known* {
        for (const Known& k : known)
            if (k.name == Name && k.onlyIfExists == OnlyIfExists) return &k;
        return nullptr;
    };
    // Each name is looked up once, before any is asked for.
    std::vector<std::uint32_t> found;  // the atom remembered, or 0
    std::vector<xcb_intern_atom_cookie_t> cookies;
    found.reserve(Names.size());
    cookies.reserve(Names.size());
    for (const std::string_view name : Names) {
        const Known* k = cached ? find(name) : nullptr;
        found.push_back(k ? k->atom : 0);
        if (!found.back())
            cookies.push_back(xcb_intern_atom(Connection, OnlyIfExists ? 1 : 0,
                                              static_cast<std::uint16_t>(name.size()),
                                              name.data()));
    }
    std::vector<std::uint32_t> atoms;
    atoms.reserve(Names.size());
    std::size_t next = 0, i = 0;
    for (const std::string_view name : Names) {
        if (const std::uint32_t remembered = found[i++]) {
            atoms.push_back(remembered);
            continue;
        }
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(Connection, cookies[next++], nullptr);
        const std::uint32_t atom = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
        std::free(reply);
        atoms.push_back(atom);
        // A name the server did not know may become one later: not kept.
        if (cached && atom != XCB_ATOM_NONE && !find(name))
            known.push_back({std::string(name), OnlyIfExists, atom});
    }
    return atoms;
}

std::optional<std::vector<std::uint32_t>> X11Property32(xcb_connection_t* Connection,
                                                        std::uint32_t Window,
                                                        std::uint32_t Property,
                                                        std::uint32_t Type) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, Window, Property, Type, 0, 4096), nullptr);
    if (!reply) return std::nullopt;
    std::optional<std::vector<std::uint32_t>> values;
    if (reply->format == 32 && reply->type == Type) {
        const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.emplace(first, first + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

std::uint32_t X11Atom(xcb_connection_t* Connection, std::string_view Name, bool OnlyIfExists) {
    return X11Atoms(Connection, {Name}, OnlyIfExists).front();
}

}  // namespace platform::host
