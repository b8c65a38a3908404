// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The error boundary and the frame batch.
#include "platform/invoke.h"

#include <cstdio>

#include "platform/host/refresh/frame_clock.h"

namespace platform {

namespace {

TErrorSink& sink() {
    static TErrorSink theSink;
    return theSink;
}

host::FrameClock* programClock = nullptr;

}  // namespace

void UseFrameClock(host::FrameClock* Clock) { programClock = Clock; }

host::FrameClock* ProgramFrameClock() { return programClock; }

void SetErrorSink(TErrorSink Sink) { sink() = std::move(Sink); }

void ReportError(std::exception_ptr Error) noexcept {
    try {
        if (sink()) {
            sink()(Error);
            return;
        }
    } catch (...) {
    }
    std::fputs("a handler failed with no application to report it\n", stderr);
}

void Invoke(const TNotifyEvent& Handler, TObject* Sender) noexcept {
    if (!Handler) return;
    std::exception_ptr error;
    {
        // What the handler changed is painted when the outermost handler returns.
        const host::FrameClock::HandlerRun run(programClock);
        try {
            Handler(Sender);
        } catch (...) {
            error = std::current_exception();
        }
    }
    // The error is reported after that frame, and frames go on while a box
    // that reports it is open.
    if (error) ReportError(error);
}

}  // namespace platform
