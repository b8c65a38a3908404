// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Work that waits until the program's first frame is on the screen.
#pragma once

#include <functional>

namespace platform::host {

// Runs Work once, from the event loop, after the first window shown has been
// exposed and has painted its first frame, so that it costs start-up nothing.
// Call once the application object exists. If no window is ever exposed, Work
// never runs and is destroyed with the application object. Work is something
// the program can do without (the window icon): what it throws is dropped,
// as nothing may be thrown through Qt's event loop.
void AfterFirstFrame(std::function<void()> Work);

}  // namespace platform::host
