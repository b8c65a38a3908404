// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The way every handler is called: the error boundary, which stops whatever a
// handler throws before Qt's event loop, and the frame batch, which paints
// what a handler changed together once the outermost handler returns.
#pragma once

#include <exception>
#include <functional>

#include "platform/component.h"

namespace platform {

namespace host {
class FrameClock;
}

// The clock that paints the components' changes: the application object
// registers the one it made; with none, a change is painted at Qt's next
// update of the widget it is on, as any widget's is, with no frame pacing.
void UseFrameClock(host::FrameClock* Clock);
host::FrameClock* ProgramFrameClock();

// Where an error stopped at the boundary goes: the application object
// registers itself; with none, the error is named on stderr.
using TErrorSink = std::function<void(std::exception_ptr)>;
void SetErrorSink(TErrorSink Sink);
// Hands Error to the sink. Never throws.
void ReportError(std::exception_ptr Error) noexcept;

// Calls Handler with Sender, if it is bound, as one frame batch. Whatever it
// throws goes to the error sink and stops here: nothing throws through Qt's
// event loop.
void Invoke(const TNotifyEvent& Handler, TObject* Sender) noexcept;

}  // namespace platform
