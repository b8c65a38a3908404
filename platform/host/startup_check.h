// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// What must hold before Qt starts, since Qt (and GLib under it) abort with a
// long text when it does not: a window system named, descriptors to start on.
#pragma once

#include <string>

namespace platform::host {

// How many descriptors must be free for the program to start and tick: GLib's
// wakeup pipes, the X connection, fontconfig, the first shared-memory buffer
// where MIT-SHM is on, the signal pipe, the frame clock's timer and the tick
// timer. Measured: 11 on Debian 12 (Qt 6.4), more on a fresh Debian 13 (Qt
// 6.8, where 11 left no tick timer), so the check asks with room to spare.
// With fewer, start-up aborts in GLib, a window stays black while the program
// waits for the X server, or the window comes up without a timer; so with
// fewer the program does not start, and says why in one line. Under Wayland
// it needs more (16 under Weston on Debian 12, more on Debian 13): the
// compositor's connection and the frame probe's, shared-memory pools and the
// keymap arrive as descriptors, and the shell plugins must still be loadable;
// with fewer, Qt's connection fails or the window comes up without its shell.
inline constexpr int kDescriptorsForStartup = 14;
inline constexpr int kDescriptorsForWaylandStartup = 19;

// A one-line reason why the program cannot start, or empty when it may. The
// command line counts as Qt reads it: -platform and -display name the
// platform and the display as QT_QPA_PLATFORM and DISPLAY do.
std::string StartupProblem(int Argc, char** Argv);

// QT_SCALE_FACTOR as Qt reads it (a number in the C locale), where it is a
// factor no screen can show the window at: not finite, or outside
// kScaleFactorRange (0 or less crashes Qt, 1e-4 gives a window never shown,
// 1000 a window placed far off the screen). Such a value is removed from the
// environment before Qt starts, and the one-line notice returned says so;
// empty when the variable is unset, not a number (Qt ignores it), or fine.
inline constexpr double kScaleFactorRange[] = {0.1, 10.0};
std::string SetAsideBadScaleFactor();

}  // namespace platform::host
