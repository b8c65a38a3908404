// What must hold before Qt starts, since Qt (and GLib under it) abort with a
// long text when it does not: a window system named, descriptors to start on.
#pragma once

#include <string>

namespace platform {

// How many descriptors must be free for Qt to start on xcb and draw a window
// (measured: GLib's wakeup pipes, the X connection, fontconfig, the first
// shared-memory buffer where MIT-SHM is on, the signal pipe, the frame
// clock's timer, the error
// box that says no tick timer could be had). With fewer, start-up aborts in
// GLib, or a window stays black while the program waits for the X server.
inline constexpr int kDescriptorsForStartup = 9;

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

}  // namespace platform
