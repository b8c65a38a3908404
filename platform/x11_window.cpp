// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The X11 window properties Qt 6.4 does not write the way desktops read them.
#include "platform/x11_window.h"

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

namespace platform {

void WriteX11Properties(QWidget*) {}

}  // namespace platform

#else

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

xcb_atom_t atom(xcb_connection_t* c, std::string_view Name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(Name.size()), Name.data()), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

void writeUtf8(xcb_connection_t* c, xcb_window_t Window, xcb_atom_t Property, xcb_atom_t Utf8,
               const QString& Text) {
    if (Property == XCB_ATOM_NONE) return;
    const QByteArray bytes = Text.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, Window, Property, Utf8, 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.constData());
}

}  // namespace

void WriteX11Properties(QWidget* Window) {
    // Other platforms may offer the X11 interface too (offscreen does, with
    // a connection of its own or none): only xcb's windows are X11 windows.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow* handle = Window->windowHandle();
    if (!x11 || !x11->connection() || !handle || !handle->handle()) return;
    xcb_connection_t* c = x11->connection();
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (utf8 == XCB_ATOM_NONE) return;
    const auto window = static_cast<xcb_window_t>(handle->winId());
    // Sent after Qt's own WM_NAME on the same connection, so this one stays.
    writeUtf8(c, window, XCB_ATOM_WM_NAME, utf8, handle->title());
    const QString entry = QGuiApplication::desktopFileName();
    if (!entry.isEmpty()) {
        writeUtf8(c, window, atom(c, "_KDE_NET_WM_DESKTOP_FILE"), utf8, entry);
        writeUtf8(c, window, atom(c, "_GTK_APPLICATION_ID"), utf8, entry);
    }
    xcb_flush(c);
}

}  // namespace platform

#endif
