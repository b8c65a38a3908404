// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Who draws the decoration under Wayland. The compositor's choice is asked by a
// module of its own, loaded only then: under X11 the program does not load
// libwayland-client and what it needs (libffi), which would cost start-up
// time and memory for nothing. It is asked on Qt's connection, whose
// wl_display comes from Qt's platform native interface (a QPA header, see
// wayland_sprite.cpp), on the releases whose answer was read.
#include "wayland/wayland_decorations.h"

#include <dlfcn.h>
#include <qpa/qplatformnativeinterface.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QWindow>
#include <QtGlobal>
#include <climits>
#include <string>

#include "display/display.h"
#include "wayland/wayland_probe.h"

namespace platform::host {

namespace {

bool decorationsDisabled() {
    bool ok = false;
    return qEnvironmentVariableIntValue("QT_WAYLAND_DISABLE_WINDOWDECORATION", &ok) != 0 && ok;
}

// Whether Qt draws the decoration where the compositor does not: only where the
// user asks for Qt's. Qt 6.4 draws it only through a client-buffer integration
// that supports decorations (Mesa's EGL), which the program does not load
// unless the user names one (see window_buffers.cpp). Qt 6.8 draws it in shared
// memory, but its decoration plugin costs 1.5 MB and paints in colours of its
// own; the program's decoration follows the user's style and colours.
bool qtDrawsDecorations() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return qEnvironmentVariableIsSet("QT_WAYLAND_DECORATION");
#else
    return qgetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION") == "wayland-egl";
#endif
}

using AskModule = decltype(&tivolan_ask_compositor);

// The folder the program was started from, with a slash at the end; empty
// where it cannot be known for sure (no /proc, a path too long).
std::string programFolder() {
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof program) || program[0] != '/')
        return {};
    std::string path(program, static_cast<std::size_t>(length));
    path.erase(path.rfind('/') + 1);
    return path;
}

// The Wayland module, where it is installed relative to the program (the build
// tree lays it out the same way), and only there: a relative path would be
// looked up from the working folder. Loaded once and kept. Null, said once,
// where it cannot be loaded.
void* loadWaylandModule() {
    const std::string folder = programFolder();
    if (folder.empty()) {
        qWarning("cannot load the Wayland module: the program's folder is unknown");
        return nullptr;
    }
    const std::string path = folder + TIVOLAN_WAYLAND_PROBE;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = ::dlerror();
        qWarning("cannot load the Wayland module: %s", error ? error : path.c_str());
    }
    return module;
}

// As settled at start-up.
WaylandDecorations settled = WaylandDecorations::NotWayland;
bool settledMenu = false;

}  // namespace

void* WaylandModuleSymbol(const char* Name) {
    static void* const module = loadWaylandModule();
    return module ? ::dlsym(module, Name) : nullptr;
}

void* QtWaylandDisplay() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !OnWayland()) return nullptr;
    return native->nativeResourceForIntegration(QByteArrayLiteral("wl_display"));
#else
    return nullptr;
#endif
}

CompositorAnswer AskCompositor(bool WindowMenu) {
    void* display = QtWaylandDisplay();
    // A connection handed over cannot be had a second time.
    if (!display && qEnvironmentVariableIsSet("WAYLAND_SOCKET")) return {};
    const auto ask = reinterpret_cast<AskModule>(WaylandModuleSymbol("tivolan_ask_compositor"));
    if (!ask) return {};
    const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
    TivolanCompositorAnswer answer{};
    ask(display, appId.isEmpty() ? nullptr : appId.constData(), WindowMenu ? 1 : 0, &answer);
    CompositorAnswer result;
    result.drawsDecorations = answer.drawsDecorations == 1;
    // The request is sent on Qt's connection: without it, the program's own menu.
    result.showsWindowMenu = display && answer.windowMenu == 1;
    return result;
}

WaylandDecorations DecideWaylandDecorations(const WaylandDecorationFacts& Facts) {
    if (!Facts.onWayland) return WaylandDecorations::NotWayland;
    if (Facts.compositorDraws) return WaylandDecorations::Compositor;
    if (Facts.disabled) return WaylandDecorations::None;
    return Facts.qtDraws ? WaylandDecorations::Qt : WaylandDecorations::Program;
}

DecorationMargins QtDecorationMargins(const QWindow* Window) {
    if (!Window || !Window->handle() || !OnWayland()) return {};
    const QMargins m = Window->frameMargins();
    return {m.left(), m.right(), m.top(), m.bottom()};
}

void SettleWaylandDecorations(const WaylandDecorationFacts& Facts) {
    settled = DecideWaylandDecorations(Facts);
    settledMenu = settled == WaylandDecorations::Program && Facts.compositorMenu;
}

void SettleWaylandDecorations() {
    WaylandDecorationFacts facts;
    facts.onWayland = OnWayland();
    // The compositor is asked only under Wayland, and only where its answer counts.
    if (facts.onWayland) {
        // The window menu is asked after the first frame (SettleCompositorWindowMenu).
        facts.compositorDraws = AskCompositor(false).drawsDecorations;
        facts.disabled = decorationsDisabled();
        facts.qtDraws = qtDrawsDecorations();
    }
    SettleWaylandDecorations(facts);
}

WaylandDecorations WhoDrawsWaylandDecorations() { return settled; }

bool CompositorShowsWindowMenu() { return settledMenu; }

void SettleCompositorWindowMenu() {
    settledMenu = settled == WaylandDecorations::Program && AskCompositor(true).showsWindowMenu;
}

}  // namespace platform::host
