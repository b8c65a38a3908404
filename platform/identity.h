// How the desktop recognises the program's windows: the desktop entry they
// belong to and the icon they show.
#pragma once

#include <string_view>

namespace platform {

// Call once the application object exists, before the first form is shown.
// DesktopEntry is the desktop entry's name without ".desktop"; it becomes the
// Wayland app id and the X11 window's desktop file property. The icon is
// IconName from the user's icon theme where the theme has it, else the images
// in the Qt resource folder FallbackImages (one per size).
void SetIdentity(std::string_view DesktopEntry, std::string_view IconName,
                 std::string_view FallbackImages);

}  // namespace platform
