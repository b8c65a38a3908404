// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// How the desktop recognises the program's windows: the desktop entry they
// belong to and the icon they show.
#pragma once

#include <string_view>

namespace platform::host {

// Call once the application object exists, before the first form is shown.
// DisplayName is the program's name as people read it: Qt gives it to a window
// with no title of its own (a message box shown while the main window is
// still being built). DesktopEntry is the desktop entry's name without ".desktop"; it becomes the
// Wayland app id and the X11 window's desktop file property. The icon is
// IconName from the user's icon theme where it is installed in one, else the
// images in the Qt resource folder FallbackImages: one file per size, each a
// square of raw RGBA pixels, 8 bits a channel, not premultiplied, stored
// uncompressed. It is set after the first window's first frame, so that it
// costs start-up nothing.
void SetIdentity(std::string_view DisplayName, std::string_view DesktopEntry,
                 std::string_view IconName, std::string_view FallbackImages);

}  // namespace platform::host
