// _NET_REQUEST_FRAME_EXTENTS over xcb: one round trip to the window manager.
#include "platform/frame_extents.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform {

namespace {

// openbox answers in a few milliseconds; a manager that never does costs this.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(200);

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Reads a CARDINAL or ATOM array property; an empty result if there is none.
template <class F>
bool readProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                  F&& consume) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    if (!reply) return false;
    const bool ok = reply->format == 32 && reply->type == type;
    if (ok) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        consume(values, count);
    }
    std::free(reply);
    return ok;
}

// A margin is a few pixels; anything absurd is taken as no frame at all.
int clampMargin(std::uint32_t value) { return value <= 1000 ? static_cast<int>(value) : 0; }

}  // namespace

FrameMargins RequestFrameExtents(QWidget* Window) {
    FrameMargins margins;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return margins;
    xcb_connection_t* c = x11->connection();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return margins;

    const xcb_atom_t supported = internAtom(c, "_NET_SUPPORTED");
    const xcb_atom_t request = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    if (!supported || !request || !extents) return margins;

    bool offered = false;
    readProperty(c, screen->root, supported, XCB_ATOM_ATOM, [&](const std::uint32_t* v, int n) {
        for (int i = 0; i < n; ++i) offered = offered || v[i] == request;
    });
    if (!offered) return margins;

    const auto window = static_cast<xcb_window_t>(Window->winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);

    // The answer is a property on our window; poll it rather than take events
    // away from Qt's own event reader.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    for (;;) {
        const bool answered =
            readProperty(c, window, extents, XCB_ATOM_CARDINAL, [&](const std::uint32_t* v, int n) {
                if (n < 4) return;
                margins = {clampMargin(v[0]), clampMargin(v[1]), clampMargin(v[2]),
                           clampMargin(v[3])};
            });
        if (answered || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return margins;
}

}  // namespace platform
