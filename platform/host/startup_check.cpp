// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The checks made before Qt starts. Qt picks xcb or wayland from the
// environment; with neither display named both would fail. Too few free
// descriptors end in an abort inside GLib or a window that is never drawn.
#include "startup_check.h"

#include <QByteArray>
#include <QtGlobal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "descriptor_reserve.h"

namespace platform::host {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The value of Qt's own option Name (-platform, -display; Qt takes --name as
// well, and the last one given), or null where the command line has none or
// an empty one.
const char* qtOption(int Argc, char** Argv, std::string_view Name) {
    const char* value = nullptr;
    for (int i = 1; i + 1 < Argc; ++i) {
        std::string_view arg = Argv[i] ? Argv[i] : "";
        if (arg.starts_with("--")) arg.remove_prefix(1);
        if (arg.size() == Name.size() + 1 && arg[0] == '-' && arg.substr(1) == Name)
            value = Argv[++i];
    }
    return value && *value ? value : nullptr;
}

}  // namespace

std::string StartupProblem(int Argc, char** Argv) {
    const char* platform = qtOption(Argc, Argv, "platform");
    if (!platform) platform = std::getenv("QT_QPA_PLATFORM");
    const bool windowSystem = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0 ||
                              std::strncmp(platform, "wayland", 7) == 0;
    const bool displayNamed =
        isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || qtOption(Argc, Argv, "display");
    if (windowSystem && !displayNamed)
        return "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    // Wayland where it is named, or may be chosen for an unnamed platform.
    const bool wayland = platform && *platform ? std::strncmp(platform, "wayland", 7) == 0
                                               : isSet("WAYLAND_DISPLAY");
    const int needed = wayland ? kDescriptorsForWaylandStartup : kDescriptorsForStartup;
    const int free = descriptors::CountFree(needed);
    if (free < needed)
        return "cannot start: too few file descriptors (" + std::to_string(free) + " free, " +
               std::to_string(needed) + " needed; see ulimit -n)";
    return {};
}

std::string SetAsideBadScaleFactor() {
    const QByteArray text = qgetenv("QT_SCALE_FACTOR");
    // Qt's own reading: a text that is not a number Qt leaves aside by itself.
    bool number = false;
    const double factor = text.toDouble(&number);
    if (!number ||
        (std::isfinite(factor) && factor >= kScaleFactorRange[0] && factor <= kScaleFactorRange[1]))
        return {};
    qunsetenv("QT_SCALE_FACTOR");
    return "QT_SCALE_FACTOR=" + text.trimmed().toStdString() +
           " is left aside: a scale factor must be a number from 0.1 to 10";
}

}  // namespace platform::host
