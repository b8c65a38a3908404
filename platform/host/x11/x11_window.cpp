// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The X11 window properties Qt 6.4 does not write the way desktops read them.
#include "x11/x11_window.h"

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

namespace platform::host {

void WriteX11Properties(const QWindow*) {}

}  // namespace platform::host

#else

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "display/display.h"

namespace platform::host {

namespace {

void writeUtf8(xcb_connection_t* c, xcb_window_t Window, xcb_atom_t Property, xcb_atom_t Utf8,
               const QString& Text) {
    if (Property == XCB_ATOM_NONE) return;
    const QByteArray bytes = Text.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, Window, Property, Utf8, 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.constData());
}

}  // namespace

void WriteX11Properties(const QWindow* Window) {
    xcb_connection_t* c = X11Connection();
    const xcb_window_t window = X11Window(Window);
    if (!c || !window) return;
    const std::vector<std::uint32_t> atoms =
        X11Atoms(c, {"UTF8_STRING", "_KDE_NET_WM_DESKTOP_FILE", "_GTK_APPLICATION_ID"});
    const xcb_atom_t utf8 = atoms[0];
    if (utf8 == XCB_ATOM_NONE) return;
    // Sent after Qt's own WM_NAME on the same connection, so this one stays.
    writeUtf8(c, window, XCB_ATOM_WM_NAME, utf8, Window->title());
    const QString entry = QGuiApplication::desktopFileName();
    if (!entry.isEmpty()) {
        writeUtf8(c, window, atoms[1], utf8, entry);
        writeUtf8(c, window, atoms[2], utf8, entry);
    }
    xcb_flush(c);
}

}  // namespace platform::host

#endif
