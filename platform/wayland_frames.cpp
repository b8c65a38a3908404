// The compositor's globals, read over a connection separate from Qt's, so that
// no Qt internals are needed and Qt's event queue is left alone.
#include "platform/wayland_frames.h"

#include <poll.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// A compositor answers a registry round trip in well under a millisecond;
// Qt's own connection has just made one, so this is only a bound.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(500);

struct Globals {
    bool decorations = false;
    bool done = false;
};

void onGlobal(void* Data, wl_registry*, std::uint32_t, const char* Interface, std::uint32_t) {
    if (std::strcmp(Interface, "zxdg_decoration_manager_v1") == 0)
        static_cast<Globals*>(Data)->decorations = true;
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

void onSyncDone(void* Data, wl_callback*, std::uint32_t) {
    static_cast<Globals*>(Data)->done = true;
}
const wl_callback_listener kSyncListener{onSyncDone};

// Reads events until the sync callback is done or the deadline passes.
void readUntilDone(wl_display* Display, const Globals& Found) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    pollfd fd{wl_display_get_fd(Display), POLLIN, 0};
    while (!Found.done) {
        while (wl_display_prepare_read(Display) != 0) {
            if (wl_display_dispatch_pending(Display) < 0) return;
            if (Found.done) return;
        }
        if (wl_display_flush(Display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(Display);
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int ready = left.count() > 0 ? ::poll(&fd, 1, static_cast<int>(left.count()) + 1) : 0;
        if (ready <= 0 && !(ready < 0 && errno == EINTR)) {
            wl_display_cancel_read(Display);
            return;
        }
        if (wl_display_read_events(Display) < 0) return;
        if (wl_display_dispatch_pending(Display) < 0) return;
    }
}

bool decorationsDisabled() {
    bool ok = false;
    return qEnvironmentVariableIntValue("QT_WAYLAND_DISABLE_WINDOWDECORATION", &ok) != 0 && ok;
}

// Whether Qt draws the frame where the compositor does not.
bool qtDrawsFrames() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return true;
#else
    // Qt 6.4 draws it through a client-buffer integration that supports
    // decorations (Mesa's EGL), loaded only where the user named one; the
    // program's own choice is "none" (see window_buffers.cpp).
    const QByteArray integration = qgetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION");
    return integration == "wayland-egl";
#endif
}

WaylandFrames decide() {
    if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return WaylandFrames::NotWayland;
    if (CompositorOffersServerDecorations()) return WaylandFrames::Compositor;
    if (decorationsDisabled()) return WaylandFrames::None;
    return qtDrawsFrames() ? WaylandFrames::Qt : WaylandFrames::Program;
}

}  // namespace

bool CompositorOffersServerDecorations() {
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    Globals found;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &found);
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kSyncListener, &found);
    readUntilDone(display, found);
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return found.done && found.decorations;
}

WaylandFrames WhoDrawsWaylandFrames() {
    static const WaylandFrames frames = decide();
    return frames;
}

}  // namespace platform
