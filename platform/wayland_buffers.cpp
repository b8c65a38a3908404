// Keeps Qt's Wayland client from loading Mesa's EGL for windows that are
// painted in shared memory: it costs ~50 MB of memory and ~30 ms of start-up.
#include "platform/wayland_buffers.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstring>

namespace platform {

namespace {

constexpr char kVariable[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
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

}  // namespace

void PreferSharedMemoryBuffers() {
    if (qEnvironmentVariableIsSet(kVariable)) return;
    qputenv(kVariable, QByteArray(kNone));
    passOn = qInstallMessageHandler(dropNoIntegrationNotice);
}

}  // namespace platform
