// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Keeps Qt from loading what the windows do not use (Mesa's EGL under Wayland:
// ~50 MB of memory and ~30 ms of start-up), and reads the user's MIT-SHM
// setting as it is meant.
#include "display/window_buffers.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <cstring>

#include "display/display.h"

namespace platform::host {

namespace {

// Qt turns MIT-SHM off when this is set at all, whatever its value.
constexpr char kNoSharedImages[] = "QT_XCB_NO_MITSHM";

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt 6.4 loads the client-buffer integration (Mesa's EGL) as its Wayland
// plugin starts, whatever the windows paint with. Qt 6.8 loads it only for a
// window that paints with OpenGL, so there nothing needs choosing.
constexpr char kWaylandIntegration[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
// No integration has this name, so Qt loads none.
constexpr char kNone[] = "none";

QtMessageHandler passOn = nullptr;

// Qt says, as a warning, that the integration named could not be loaded and
// which ones there are: that is what was asked for, not a fault.
void dropNoIntegrationNotice(QtMsgType Type, const QMessageLogContext& Context,
                             const QString& Text) {
    const bool notice =
        Context.category && std::strcmp(Context.category, "qt.qpa.wayland") == 0 &&
        (Text.startsWith(QLatin1String("Failed to load client buffer integration")) ||
         Text.startsWith(QLatin1String("Available client buffer integrations")));
    if (notice) return;
    if (passOn) passOn(Type, Context, Text);
}

void chooseWaylandBuffers() {
    // Set here once made: a second call installs no second filter.
    if (qEnvironmentVariableIsSet(kWaylandIntegration)) return;
    qputenv(kWaylandIntegration, QByteArray(kNone));
    passOn = qInstallMessageHandler(dropNoIntegrationNotice);
}
#else
void chooseWaylandBuffers() {}
#endif

void chooseX11Images() {
    // "No MIT-SHM: 0" reads as "use it"; to Qt any value means off.
    if (qgetenv(kNoSharedImages) == "0") qunsetenv(kNoSharedImages);
}

}  // namespace

void ChooseWindowBuffers() {
    chooseWaylandBuffers();
    chooseX11Images();
}

bool WindowBuffersNeedDescriptors() {
    return OnX11() && !qEnvironmentVariableIsSet(kNoSharedImages);
}

}  // namespace platform::host
