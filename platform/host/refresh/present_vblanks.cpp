// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "refresh/present_vblanks.h"

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <cstdlib>
#include <string_view>

#include "display/display.h"

namespace platform::host {

// Turns Present completion events on Qt's X11 connection into readings for a VblankGrid. Prefetch
// sends the extension query early and Open collects its answer, then builds an object that selects
// events on the root window and filters Qt's native events. Each painted frame goes to
// VblankAsking, which decides whether a request is sent; the event that answers it comes back
// through the filter, feeds the grid and ends the wait.
Q_LOGGING_CATEGORY(lcFrames, "tivolan.frames", QtWarningMsg)

bool PresentVblanks::Prefetch() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    xcb_prefetch_extension_data(connection, &xcb_present_id);
    xcb_flush(connection);
    return true;
}

std::unique_ptr<PresentVblanks> PresentVblanks::Open() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return nullptr;
    // Blocks only if the prefetched answer has not come yet. The reply belongs to xcb's cache and
    // must not be freed, unlike the version reply below.
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_present_id);
    if (!extension || !extension->present) return nullptr;
    xcb_present_query_version_reply_t* version = xcb_present_query_version_reply(
        connection,
        xcb_present_query_version(connection, XCB_PRESENT_MAJOR_VERSION, XCB_PRESENT_MINOR_VERSION),
        nullptr);
    if (!version) return nullptr;
    std::free(version);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<PresentVblanks>(
        new PresentVblanks(connection, extension->major_opcode, screen->root));
}

PresentVblanks::PresentVblanks(xcb_connection_t* Connection, std::uint8_t Opcode,
                               std::uint32_t Root)
    : connection_(Connection), opcode_(Opcode), root_(Root), eventId_(xcb_generate_id(Connection)) {
    xcb_present_select_input(connection_, eventId_, root_, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    xcb_flush(connection_);
    qGuiApp->installNativeEventFilter(this);
}

// The base class's destructor takes the filter out of the application.
PresentVblanks::~PresentVblanks() {
    xcb_present_select_input(connection_, eventId_, root_, XCB_PRESENT_EVENT_MASK_NO_EVENT);
    xcb_flush(connection_);
}

void PresentVblanks::FramePainted(std::int64_t TimeNs) {
    // Without a grid the 60 Hz period is only a filler: VblankAsking then asks whatever the gap
    // between frames, unless a request is still waiting.
    const std::optional<SlotGrid> grid = vblanks_.Grid();
    if (!asking_.FramePainted(TimeNs, grid ? grid->PeriodNs : k60HzPeriodNs, grid.has_value()))
        return;
    // The test of the pacing reads why, to tell asks of a busy machine's
    // late frames from asks where frames never came close.
    if (asking_.Why() == std::string_view("close"))
        qCDebug(lcFrames, "vblank report asked for: frames %.2f ms apart",
                static_cast<double>(asking_.CloseGapNs()) / 1e6);
    else
        qCDebug(lcFrames, "vblank report asked for: %s", asking_.Why());
    // The next vblank after the current one (divisor 1, any remainder).
    xcb_present_notify_msc(connection_, root_, ++serial_, 0, 1, 0);
    // Unflushed, the request could sit in xcb's output buffer past the vblank it is meant to
    // catch.
    xcb_flush(connection_);
}

bool PresentVblanks::nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) {
    if (Type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    // The mask clears the bit that marks events sent by another client. Extensions share this
    // generic type, so the opcode tells them apart.
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(Message);
    if (generic->extension != opcode_ || generic->event_type != XCB_PRESENT_COMPLETE_NOTIFY)
        return false;
    const auto* complete = static_cast<const xcb_present_complete_notify_event_t*>(Message);
    if (complete->event != eventId_) return false;
    if (complete->kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC)
        vblank(complete->ust, complete->msc);
    return true;
}

// A vblank at Ust (µs of CLOCK_MONOTONIC) numbered Msc: the slots start there.
void PresentVblanks::vblank(std::uint64_t Ust, std::uint64_t Msc) {
    // Read before Add, which leaves a grid from the first report on.
    const bool first = !vblanks_.Grid();
    const auto timeNs = static_cast<std::int64_t>(Ust) * 1000;
    vblanks_.Add(timeNs, Msc);
    if (first) qCDebug(lcFrames, "first Present vblank: msc %llu", qulonglong{Msc});
    // Called even when Add ignored the reading, so that the next request need not wait as
    // unanswered.
    asking_.Answered(timeNs);
}

}  // namespace platform::host
