// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Closing the windows at a moment when Qt's Wayland plugin can do it safely.
#pragma once

#include <functional>

namespace platform::host {

// Calls Close once no window of Qt's waits for a frame callback, or at once
// where that cannot matter. Qt 6.4's Wayland plugin reads frame callbacks on
// a thread of its own, which destroys the callback while hiding a window on
// the main thread destroys it too, with no lock between them: a window hidden
// just as its callback arrives has it destroyed twice, and libwayland aborts
// (Qt 6.8 takes a lock in both). So there each shown window is asked for an
// update, which Qt delivers only once its frame callback is done, and the
// update is held back so that no new frame asks for another; Close runs when
// every window has had its update, or after a bound where the compositor
// never answers (a callback that never comes cannot arrive twice either).
void CloseWhenQtFramesDone(std::function<void()> Close);

}  // namespace platform::host
