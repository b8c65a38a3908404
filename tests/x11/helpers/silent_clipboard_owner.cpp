// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A test helper: owns the CLIPBOARD and PRIMARY selections as another program
// would, and answers requests for them as its argument says: "silent" (the
// default) answers none, as a hung program; "formats" answers the list of
// formats (UTF8_STRING) and never the text; "text=T" answers both, with T.
// Prints "owner" once it owns both, "request SELECTION TARGET" for each
// request, and "owner again" after a line "again" on stdin, on which it takes
// both selections anew (a new owner's time, as after a new copy).
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Both are set in main before any helper below runs. The helpers share this one connection, and
// the window stands for the program as selection owner.
xcb_connection_t* connection;
xcb_window_t window;

// Asks the server and waits for the reply. The 0 means the atom is created if no program has used
// the name yet. A failed request gives XCB_ATOM_NONE, which main tests for before going on.
xcb_atom_t atom(const char* Name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(Name)), Name),
        nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

std::string nameOf(xcb_atom_t Atom) {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, Atom), nullptr);
    // The name in the reply is not null-terminated, so the string is built from its length.
    if (!reply) return "?";
    std::string name(xcb_get_atom_name_name(reply),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

// Setting an owner brings no reply, so the server is asked afterwards who owns the selection. Only
// this window as the answer counts as success.
bool own(xcb_atom_t Selection) {
    xcb_set_selection_owner(connection, window, Selection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, Selection), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    return owned;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "silent";
    // rfind from position 0 is a prefix test. "text=abc" sets both flags and leaves "abc" as the
    // content, while an unknown word sets neither and acts as "silent".
    const bool formats = mode == "formats" || mode.rfind("text=", 0) == 0;
    const bool text = mode.rfind("text=", 0) == 0;
    const std::string content = text ? mode.substr(5) : std::string();

    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("silent_clipboard_owner: cannot connect to the X server\n", stderr);
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    // The window is never mapped: it exists to own the selections and receive the requests for
    // them.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"),
                     utf8 = atom("UTF8_STRING");
    if (!clipboard || !targets || !utf8) return 1;
    const auto takeBoth = [&] { return own(clipboard) && own(XCB_ATOM_PRIMARY); };
    if (!takeBoth()) {
        std::fputs("silent_clipboard_owner: could not take the selections\n", stderr);
        return 1;
    }
    std::puts("owner");
    std::fflush(stdout);

    pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {0, POLLIN, 0}};
    std::string line;
    for (;;) {
        // The queue is emptied before poll sleeps. Waiting for a reply, as nameOf and own do, can
        // move events from the socket into xcb's queue, where poll would not see them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The mask drops the top bit, which marks events sent by another client. Errors have
            // type 0, so they fall through and are just freed.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                std::printf("request %s %s\n", nameOf(request->selection).c_str(),
                            nameOf(request->target).c_str());
                std::fflush(stdout);
                // While this stays false nothing at all is sent, not even a refusal, so the
                // requestor is left waiting.
                bool answer = false;
                if (request->target == targets && formats) {
                    const xcb_atom_t list[] = {targets, utf8};
                    // The data must be in the requestor's property before the notify event tells
                    // it to read. The length counts 32-bit items, so 2 means two atoms.
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor,
                                        request->property, XCB_ATOM_ATOM, 32, 2, list);
                    answer = true;
                } else if (request->target == utf8 && text) {
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor,
                                        request->property, utf8, 8,
                                        static_cast<std::uint32_t>(content.size()), content.data());
                    answer = true;
                }
                if (answer) {
                    xcb_selection_notify_event_t notify{};
                    notify.response_type = XCB_SELECTION_NOTIFY;
                    notify.time = request->time;
                    notify.requestor = request->requestor;
                    notify.selection = request->selection;
                    notify.target = request->target;
                    notify.property = request->property;
                    xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                                   reinterpret_cast<const char*>(&notify));
                    xcb_flush(connection);
                }
            }
            std::free(event);
        }
        // xcb_poll_for_event returns null for a broken connection as well as for an empty queue,
        // so the two are told apart here.
        if (xcb_connection_has_error(connection)) return 1;
        xcb_flush(connection);
        if (poll(fds, fds[1].fd < 0 ? 1 : 2, -1) < 0) continue;
        // Any flag counts, so a hang-up also leads to read, which then reports the end of input.
        if (fds[1].revents) {
            char c;
            // Reading single bytes past stdio keeps unread input where poll can see it. "again"
            // and its newline take six passes, with X events served between them.
            if (read(0, &c, 1) != 1) {
                fds[1].fd = -1;  // stdin closed: only the X connection is watched
            } else if (c != '\n') {
                line += c;
            } else {
                if (line == "again") {
                    if (!takeBoth()) return 1;
                    std::puts("owner again");
                    std::fflush(stdout);
                }
                line.clear();
            }
        }
    }
}
