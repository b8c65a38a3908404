// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A few file descriptors held back once the program has started, so that a
// window shown when the process has run out of them (the error box) is drawn.
#pragma once

namespace platform::host::descriptors {

// How many descriptors the reserve holds, and how many must stay free for the
// windows: under X11 with MIT-SHM (Qt's default) a window's shared-memory
// buffer arrives as a descriptor (with none free the connection waits for it
// for ever), the first window with icons keeps the icon theme's cache open,
// and Qt's D-Bus thread takes one of its own. With fewer free, the edits'
// first context menu froze.
inline constexpr int kReserveSize = 4;
inline constexpr int kForWindows = 3;

// Takes descriptors until the reserve holds kReserveSize, each only while
// kReserveSize + kForWindows are free: at a tight limit Qt's own needs and
// the windows' come first.
void HoldReserve() noexcept;
// Moves the reserve into the lowest free numbers, so that a limit lowered
// later to the lowest free number still finds it below: called when a
// descriptor is given back.
void Compact() noexcept;
// Gives the reserve up; HoldReserve takes it back.
void ReleaseReserve() noexcept;
int ReserveHeld() noexcept;

// How many more descriptors could be opened right now by this process's
// limit, counted up to UpTo.
int CountFree(int UpTo) noexcept;
// Whether Count more descriptors could be opened right now.
bool AreFree(int Count) noexcept;

// While it lives, the reserve is given up if the windows lack descriptors;
// it is taken back when it ends.
class LendToWindows {
  public:
    LendToWindows() noexcept;
    ~LendToWindows();
    LendToWindows(const LendToWindows&) = delete;
    LendToWindows& operator=(const LendToWindows&) = delete;
};

}  // namespace platform::host::descriptors
