// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "x11/decoration_extents.h"

#include <xcb/xcb.h>

#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "display/display.h"

namespace platform::host {

namespace {

// The managers that answer do so in 1-18 ms, while the window is being built
// (openbox, i3 and icewm in a few, metacity and mutter in the most); one that
// never does (fluxbox lists the request and leaves it) costs what is left of
// this after the build. A later answer is taken after the map.
constexpr auto kAnswerWait = std::chrono::milliseconds(20);

// A margin is a few pixels; anything absurd is taken as no decoration at all.
int clampMargin(std::uint32_t value) { return value <= 1000 ? static_cast<int>(value) : 0; }

}  // namespace

void DecorationExtentsRequest::Send(const QWindow* Window) {
    window_ = 0;
    xcb_connection_t* c = X11Connection();
    const xcb_window_t window = X11Window(Window);
    if (!c || !window) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;

    const std::vector<std::uint32_t> atoms = X11Atoms(
        c, {"_NET_SUPPORTING_WM_CHECK", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"});
    const xcb_atom_t check = atoms[0], request = atoms[1], extents = atoms[2];
    if (!check || !request || !extents) return;

    // Without a window manager nobody answers: nothing is asked, nothing
    // waited for. Managers that answer without listing the request in
    // _NET_SUPPORTED (i3) are asked all the same.
    const std::optional<std::vector<std::uint32_t>> manager =
        X11Property32(c, screen->root, check, XCB_ATOM_WINDOW);
    if (!manager || manager->empty()) return;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    window_ = window;
    extentsAtom_ = extents;
    deadline_ = std::chrono::steady_clock::now() + kAnswerWait;
}

DecorationMargins DecorationExtentsRequest::Receive() {
    DecorationMargins margins;
    xcb_connection_t* c = X11Connection();
    if (!c || !window_) return margins;
    // The answer is a property on our window; poll it rather than take events
    // away from Qt's own event reader.
    for (;;) {
        const std::optional<std::vector<std::uint32_t>> v =
            X11Property32(c, window_, extentsAtom_, XCB_ATOM_CARDINAL);
        if (v && v->size() >= 4)
            margins = {clampMargin((*v)[0]), clampMargin((*v)[1]), clampMargin((*v)[2]),
                       clampMargin((*v)[3])};
        if (v || std::chrono::steady_clock::now() >= deadline_) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    window_ = 0;
    return margins;
}

}  // namespace platform::host
