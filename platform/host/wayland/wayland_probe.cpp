// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A module of its own, loaded only under Wayland (see wayland_decorations.cpp), so
// that a program under X11 does not load libwayland-client and what it needs.
// It asks the compositor what it does for a toplevel's decoration on Qt's own
// connection, in an event queue of its own, so that Qt's queues are left alone
// and the window waits for a round trip or two, not for a connection of its own (or,
// where Qt's connection cannot be had, on a short connection of its own). A
// compositor that offers server-side decorations may still leave a window to
// draw its own (KWin without a decoration theme does), so the probe asks for a
// toplevel's decoration as Qt does (unset_mode: the compositor's choice) and
// reads the mode configured. Asked apart (after the first frame), a toplevel
// tells whether the compositor shows a window menu of its own
// (wm_capabilities, before its first configure).
// The toplevel is committed without a buffer: it is never mapped, and it goes
// at once.
#include "wayland/wayland_probe.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// A compositor answers in well under a millisecond; Qt's own connection has
// just been answered, so this is only a bound.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(500);

// The first xdg_wm_base version whose toplevels tell the compositor's
// capabilities, where the system's protocol has it.
#ifdef XDG_TOPLEVEL_WM_CAPABILITIES_SINCE_VERSION
constexpr std::uint32_t kCapabilitiesVersion = XDG_TOPLEVEL_WM_CAPABILITIES_SINCE_VERSION;
#else
constexpr std::uint32_t kCapabilitiesVersion = 0;
#endif

struct Probe {
    bool askMenu = false;  // the question: the window menu, not the decoration
    wl_compositor* compositor = nullptr;
    xdg_wm_base* shell = nullptr;
    std::uint32_t shellVersion = 0;
    zxdg_decoration_manager_v1* decorations = nullptr;
    bool synced = false;      // the sync after the globals is done
    bool configured = false;  // the toplevel's first configure sequence is done
    std::uint32_t mode = 0;   // the decoration mode configured, 0 while none
    int windowMenu = -1;      // as TivolanCompositorAnswer's; -1 until told
};

void onGlobal(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
              std::uint32_t Version) {
    auto* probe = static_cast<Probe*>(Data);
    if (std::strcmp(Interface, wl_compositor_interface.name) == 0) {
        probe->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(Registry, Name, &wl_compositor_interface, 1));
    } else if (std::strcmp(Interface, xdg_wm_base_interface.name) == 0) {
        // Asked for the window menu, bound at the version that tells the
        // capabilities where both sides have it: a later one would bring
        // events this listener does not know.
        probe->shellVersion =
            probe->askMenu && kCapabilitiesVersion != 0 && Version >= kCapabilitiesVersion
                ? kCapabilitiesVersion
                : 1;
        probe->shell = static_cast<xdg_wm_base*>(
            wl_registry_bind(Registry, Name, &xdg_wm_base_interface, probe->shellVersion));
    } else if (!probe->askMenu &&
               std::strcmp(Interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        probe->decorations = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(Registry, Name, &zxdg_decoration_manager_v1_interface, 1));
    }
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

void onSyncDone(void* Data, wl_callback*, std::uint32_t) {
    static_cast<Probe*>(Data)->synced = true;
}
const wl_callback_listener kSyncListener{onSyncDone};

void onPing(void*, xdg_wm_base* Shell, std::uint32_t Serial) { xdg_wm_base_pong(Shell, Serial); }
const xdg_wm_base_listener kShellListener{onPing};

void onSurfaceConfigure(void* Data, xdg_surface* Surface, std::uint32_t Serial) {
    xdg_surface_ack_configure(Surface, Serial);
    static_cast<Probe*>(Data)->configured = true;
}
const xdg_surface_listener kSurfaceListener{onSurfaceConfigure};

void onToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void onToplevelClose(void*, xdg_toplevel*) {}
#ifdef XDG_TOPLEVEL_WM_CAPABILITIES_SINCE_VERSION
void onToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void onToplevelCapabilities(void* Data, xdg_toplevel*, wl_array* Capabilities) {
    int menu = 0;
    const auto* capability = static_cast<const std::uint32_t*>(Capabilities->data);
    for (std::size_t i = 0; i < Capabilities->size / sizeof *capability; ++i)
        if (capability[i] == XDG_TOPLEVEL_WM_CAPABILITIES_WINDOW_MENU) menu = 1;
    static_cast<Probe*>(Data)->windowMenu = menu;
}
#endif
xdg_toplevel_listener toplevelListener() {
    xdg_toplevel_listener listener{};
    listener.configure = onToplevelConfigure;
    listener.close = onToplevelClose;
#ifdef XDG_TOPLEVEL_WM_CAPABILITIES_SINCE_VERSION
    listener.configure_bounds = onToplevelBounds;
    listener.wm_capabilities = onToplevelCapabilities;
#endif
    return listener;
}
const xdg_toplevel_listener kToplevelListener = toplevelListener();

void onDecorationConfigure(void* Data, zxdg_toplevel_decoration_v1*, std::uint32_t Mode) {
    static_cast<Probe*>(Data)->mode = Mode;
}
const zxdg_toplevel_decoration_v1_listener kDecorationListener{onDecorationConfigure};

// Reads events until Done holds or the deadline passes, dispatching those of
// Queue only; whether it holds. Another thread (Qt's) may read the same
// connection meanwhile: libwayland shares the reading out.
template <class Predicate>
bool readUntil(wl_display* Display, wl_event_queue* Queue,
               std::chrono::steady_clock::time_point Deadline, Predicate&& Done) {
    pollfd fd{wl_display_get_fd(Display), POLLIN, 0};
    while (!Done()) {
        while (wl_display_prepare_read_queue(Display, Queue) != 0) {
            if (wl_display_dispatch_queue_pending(Display, Queue) < 0) return false;
            if (Done()) return true;
        }
        if (wl_display_flush(Display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(Display);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        const int ready = left.count() > 0 ? ::poll(&fd, 1, static_cast<int>(left.count()) + 1) : 0;
        if (ready <= 0 && !(ready < 0 && errno == EINTR)) {
            wl_display_cancel_read(Display);
            return false;
        }
        if (wl_display_read_events(Display) < 0) return false;
        if (wl_display_dispatch_queue_pending(Display, Queue) < 0) return false;
    }
    return true;
}

// A toplevel's first configure sequence: the decoration mode the compositor
// configures for a toplevel that leaves it the choice (where it offers
// decorations) and the capabilities it tells (where its shell can), into Found.
void askToplevel(wl_display* Display, wl_event_queue* Queue, Probe& Found, const char* AppId,
                 std::chrono::steady_clock::time_point Deadline) {
    xdg_wm_base_add_listener(Found.shell, &kShellListener, &Found);
    wl_surface* surface = wl_compositor_create_surface(Found.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(Found.shell, surface);
    xdg_surface_add_listener(shellSurface, &kSurfaceListener, &Found);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, &Found);
    // Rules a compositor keeps for the program's windows apply to this one too.
    if (AppId && *AppId) xdg_toplevel_set_app_id(toplevel, AppId);
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    if (Found.decorations) {
        decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(Found.decorations, toplevel);
        zxdg_toplevel_decoration_v1_add_listener(decoration, &kDecorationListener, &Found);
        zxdg_toplevel_decoration_v1_unset_mode(decoration);
    }
    wl_surface_commit(surface);
    // The decoration's configure and the capabilities come before the
    // surface's configure, which ends the sequence.
    readUntil(Display, Queue, Deadline, [&] { return Found.configured; });
    if (decoration) zxdg_toplevel_decoration_v1_destroy(decoration);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
    wl_display_flush(Display);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void tivolan_ask_compositor(
    void* QtDisplay, const char* AppId, int WindowMenu, TivolanCompositorAnswer* Answer) {
    *Answer = TivolanCompositorAnswer{0, 0};
    auto* display = static_cast<wl_display*>(QtDisplay);
    const bool own = display == nullptr;
    if (own) display = wl_display_connect(nullptr);
    if (!display) return;
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = queue ? static_cast<wl_display*>(wl_proxy_create_wrapper(display)) : nullptr;
    if (wrapper) {
        // Every object made from the wrapper, and from those, is the queue's.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
        const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
        Probe found;
        found.askMenu = WindowMenu != 0;
        wl_registry* registry = wl_display_get_registry(wrapper);
        wl_registry_add_listener(registry, &kRegistryListener, &found);
        wl_callback* sync = wl_display_sync(wrapper);
        wl_callback_add_listener(sync, &kSyncListener, &found);
        if (readUntil(display, queue, deadline, [&] { return found.synced; })) {
            // A toplevel is made only where it can tell something: decorations
            // offered, or a shell that tells its capabilities.
            const bool tells = found.decorations || (kCapabilitiesVersion != 0 &&
                                                     found.shellVersion >= kCapabilitiesVersion);
            if (found.compositor && found.shell && tells)
                askToplevel(display, queue, found, AppId, deadline);
            Answer->drawsDecorations =
                found.mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE ? 1 : 0;
            Answer->windowMenu = found.windowMenu;
        }
        wl_callback_destroy(sync);
        if (found.decorations) zxdg_decoration_manager_v1_destroy(found.decorations);
        if (found.shell) xdg_wm_base_destroy(found.shell);
        if (found.compositor) wl_compositor_destroy(found.compositor);
        wl_registry_destroy(registry);
        wl_display_flush(display);
        wl_proxy_wrapper_destroy(wrapper);
    }
    if (queue) wl_event_queue_destroy(queue);
    if (own) wl_display_disconnect(display);
}

extern "C" __attribute__((visibility("default"))) void tivolan_show_window_menu(
    void* QtDisplay, void* Toplevel, void* Seat, uint32_t Serial, int32_t X, int32_t Y) {
    // Qt's own object: the request is sent from its interface's own opcode,
    // which is the protocol's.
    xdg_toplevel_show_window_menu(static_cast<xdg_toplevel*>(Toplevel), static_cast<wl_seat*>(Seat),
                                  Serial, X, Y);
    wl_display_flush(static_cast<wl_display*>(QtDisplay));
}
