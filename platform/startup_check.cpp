// The checks made before Qt starts. Qt picks xcb or wayland from the
// environment; with neither display named both would fail. Too few free
// descriptors end in an abort inside GLib or a window that is never drawn.
#include "platform/startup_check.h"

#include <cstdlib>
#include <cstring>

#include "platform/descriptor_reserve.h"

namespace platform {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

std::string StartupProblem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool windowSystem = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0 ||
                              std::strncmp(platform, "wayland", 7) == 0;
    if (windowSystem && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        return "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    const int free = descriptors::CountFree(kDescriptorsForStartup);
    if (free < kDescriptorsForStartup)
        return "cannot start: too few file descriptors (" + std::to_string(free) + " free, " +
               std::to_string(kDescriptorsForStartup) + " needed; see ulimit -n)";
    return {};
}

}  // namespace platform
