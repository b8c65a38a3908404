// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Qt's xdg_toplevel comes from Qt's platform native interface, a QPA header
// (qt6-base-private-dev), as in wayland_sprite.cpp; the seat and serial of its
// last press from its Wayland application interface (Qt 6.5 on). The request
// is sent by the Wayland module, which alone links libwayland-client.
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

// Qt 6.5 to 6.8, built with its Wayland interfaces (QT_CONFIG(wayland), which
// Qt before 6.5 does not define).
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0) && QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
#if QT_CONFIG(wayland)
#define TIVOLAN_COMPOSITOR_MENU 1
#endif
#endif

bool ShowCompositorWindowMenu(QWindow* Window, QPointF Position) {
#ifdef TIVOLAN_COMPOSITOR_MENU
    if (!Window || !Window->handle() || !CompositorShowsWindowMenu()) return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    void* display = QtWaylandDisplay();
    if (!native || !wayland || !display) return false;
    void* toplevel = native->nativeResourceForWindow(QByteArrayLiteral("xdg_toplevel"), Window);
    // The seat the last press came from, null before any; its serial is a
    // press's (or a key's, a touch's), never a release's.
    wl_seat* seat = wayland->lastInputSeat();
    const std::uint32_t serial = wayland->lastInputSerial();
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

bool CompositorWindowMenuCanBeAsked() {
#ifdef TIVOLAN_COMPOSITOR_MENU
    return true;
#else
    return false;
#endif
}

}  // namespace platform::host
