// Qt picks xcb or wayland from the environment; with neither display named,
// both would fail, so say so plainly.
#include "platform/display.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

const char* DisplayProblem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool windowSystem = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0 ||
                              std::strncmp(platform, "wayland", 7) == 0;
    if (windowSystem && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        return "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
}

}  // namespace platform
