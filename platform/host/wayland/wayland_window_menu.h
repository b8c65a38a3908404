// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The compositor's window menu for a window whose decoration the program draws.
#pragma once

#include <QPointF>

class QWindow;

namespace platform::host {

// Asks the compositor to show Window's menu at Position (Window's
// coordinates), for the pointer press being handled: xdg_toplevel's
// show_window_menu with the seat and serial of Qt's last press. False, with
// nothing sent, where the compositor does not show one (see
// CompositorShowsWindowMenu), Window has no toplevel yet, or no press is known:
// the caller shows its own. Qt 6.4 keeps no press's serial apart from the
// release's that may follow it, and a compositor takes only a press's: there
// the caller always shows its own.
bool ShowCompositorWindowMenu(QWindow* Window, QPointF Position);

// Whether this Qt can ask for the compositor's menu at all: false on Qt 6.4,
// where the compositor need not be asked whether it shows one.
bool CompositorWindowMenuCanBeAsked();

}  // namespace platform::host
