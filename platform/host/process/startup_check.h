// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// What must hold before Qt starts, since Qt (and GLib under it) abort with a
// long text when it does not: a window system named, descriptors to start on.
#pragma once

#include <string>
#include <vector>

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

// The display servers of the platforms Qt would try, in its order (its
// default, XDG_SESSION_TYPE, QT_QPA_PLATFORM, -platform), asked for an answer
// with a deadline (see display_probe.h) up to the first that answers: Qt
// would wait for ever on one that accepts and never answers. One that does
// not answer properly is taken out of the list Qt gets, with a line in
// Notice, where a platform follows it; where none follows, the one-line
// reason is returned. Empty where Qt may go on.
std::string ReachDisplay(int Argc, char** Argv, std::string& Notice);

// Where Qt then fails to start on a Wayland compositor that answered
// ReachDisplay, and Qt's own reason is not to be had (Qt 6.8 says only that no
// platform could be initialised, its Wayland plugin's words being under a
// logging category the user may have turned off): why, as far as the program
// can tell. The compositor is asked once more: gone, closed, or
// otherwise not answering. A connection handed over in WAYLAND_SOCKET cannot
// be asked again: it was lost. Empty where no compositor had answered, or it
// still answers.
std::string WaylandLostAtStart();

// The scale settings as Qt reads them (numbers in the C locale), where one is a
// scale no screen can show the window at: QT_SCALE_FACTOR, or a factor of
// QT_SCREEN_SCALE_FACTORS, not finite or outside kScaleFactorRange (0 or less
// crashes Qt, 1e-4 gives a window never shown, 100 one of 32700 x 32700 pixels
// and 4 GB, 1e9 none at all), or QT_FONT_DPI outside kFontDpiRange (a tenth to
// ten times 96: 10000 makes the same giant window). Such a variable is removed
// from the environment before Qt starts, with a one-line notice each, returned;
// none where a variable is unset, not a number (Qt ignores it), or fine.
inline constexpr double kScaleFactorRange[] = {0.1, 10.0};
inline constexpr long long kFontDpiRange[] = {10, 960};
std::vector<std::string> SetAsideBadScaleSettings();

}  // namespace platform::host
