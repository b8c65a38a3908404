// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A descriptor watched from the GUI thread's event loop, at the least cost a
// wake-up can have there.
#pragma once

#include <functional>
#include <memory>

namespace platform::host {

// Calls OnReadable from the event loop whenever Fd is readable. Under Qt's GLib event loop (the
// default on Linux) the watch is a GLib source of its own, dispatched by GLib straight to
// OnReadable: a QSocketNotifier would cost every wake-up an event sent through the application's
// notify chain, a signal and Qt's walk over its notifiers, which is most of the program's own CPU
// for a timer tick. Under any other event loop (QT_NO_GLIB=1) it is a QSocketNotifier.
//
// Either way OnReadable never runs inside itself: while it runs a nested event
// loop, a descriptor that becomes readable again waits until it returns. It
// may destroy the watch. Create and use the watch in the GUI thread, once the
// application object exists. Nothing may be thrown through the event loop:
// what OnReadable throws is dropped, with a warning.
class FdWatch {
  public:
    FdWatch(int Fd, std::function<void()> OnReadable);
    ~FdWatch();
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    // Whether watches are GLib sources in this process's event loop.
    static bool OnGLib();

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::host
