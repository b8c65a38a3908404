// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The compositor's window menu for a window whose decoration the program draws.
#pragma once

#include <QPoint>

class QWindow;

namespace platform::host {

// Asks the compositor to show Window's menu at Position (Window's coordinates),
// for the pointer press being handled (xdg_toplevel.show_window_menu, with Qt's
// seat and its last input serial). False, with nothing sent, where the
// compositor does not show one (see CompositorShowsWindowMenu) or Window has no
// toplevel yet: the caller shows its own.
bool ShowCompositorWindowMenu(QWindow* Window, QPoint Position);

}  // namespace platform::host
