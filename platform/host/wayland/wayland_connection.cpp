// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Qt's wl_compositor comes from Qt's platform native interface
// ("compositor"), a QPA header (qt6-base-private-dev), as in wayland_sprite.cpp.
#include "wayland/wayland_connection.h"

#include <qpa/qplatformnativeinterface.h>

#include <QGuiApplication>

#include "display/display.h"

namespace platform::host {

bool QtHasWaylandCompositor() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
    if (!OnWayland()) return true;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native && native->nativeResourceForIntegration(QByteArrayLiteral("compositor"));
#else
    return true;
#endif
}

}  // namespace platform::host
