// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Qt's xdg_toplevel, its seat and its last input serial come from Qt's platform
// native interface, a QPA header (qt6-base-private-dev), as in
// wayland_sprite.cpp; the request is sent by the Wayland module, which alone
// links libwayland-client.
#include "wayland/wayland_window_menu.h"

#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <QGuiApplication>
#include <QWindow>
#include <QtGlobal>
#include <cmath>
#include <cstdint>

#include "wayland/wayland_decorations.h"
#include "wayland/wayland_probe.h"

namespace platform::host {

bool ShowCompositorWindowMenu(QWindow* Window, QPoint Position) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
    if (!Window || !Window->handle() || !CompositorShowsWindowMenu()) return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* display = QtWaylandDisplay();
    if (!native || !display) return false;
    void* toplevel = native->nativeResourceForWindow(QByteArrayLiteral("xdg_toplevel"), Window);
    // Qt 6.4 reads both from its first seat without asking whether it has one:
    // the compositor was seen to offer one (see AskCompositor).
    void* seat = native->nativeResourceForIntegration(QByteArrayLiteral("wl_seat"));
    const auto serial = static_cast<std::uint32_t>(reinterpret_cast<quintptr>(
        native->nativeResourceForIntegration(QByteArrayLiteral("serial"))));
    const auto show = reinterpret_cast<decltype(&tivolan_show_window_menu)>(
        WaylandModuleSymbol("tivolan_show_window_menu"));
    if (!toplevel || !seat || !show) return false;
    // Surface-local coordinates are Qt's native ones: the window's scaled by
    // Qt's own factor (QT_SCALE_FACTOR), not by the output's buffer scale.
    const qreal factor = Window->devicePixelRatio() / Window->handle()->devicePixelRatio();
    show(display, toplevel, seat, serial,
         static_cast<std::int32_t>(std::lround(Position.x() * factor)),
         static_cast<std::int32_t>(std::lround(Position.y() * factor)));
    return true;
#else
    Q_UNUSED(Window);
    Q_UNUSED(Position);
    return false;
#endif
}

}  // namespace platform::host
