// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The checks made before Qt starts. Qt picks xcb or wayland from the
// environment; with neither display named both would fail. Too few free
// descriptors end in an abort inside GLib or a window that is never drawn.
#include "process/startup_check.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/display_probe.h"
#include "process/descriptor_reserve.h"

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
    // A connection handed over by the parent (WAYLAND_SOCKET) names one too.
    const bool displayNamed = isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") ||
                              isSet("WAYLAND_SOCKET") || qtOption(Argc, Argv, "display");
    if (windowSystem && !displayNamed)
        return "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    // Wayland where it is named, or may be chosen for an unnamed platform.
    const bool wayland = platform && *platform
                             ? std::strncmp(platform, "wayland", 7) == 0
                             : isSet("WAYLAND_DISPLAY") || isSet("WAYLAND_SOCKET");
    const int needed = wayland ? kDescriptorsForWaylandStartup : kDescriptorsForStartup;
    const int free = descriptors::CountFree(needed);
    if (free < needed)
        return "cannot start: too few file descriptors (" + std::to_string(free) + " free, " +
               std::to_string(needed) + " needed; see ulimit -n)";
    return {};
}

namespace {

// The platforms Qt tries, in order, as it chooses them: its default (xcb),
// or what the session type says, then QT_QPA_PLATFORM, then -platform.
// Where the list came from: Argv's index of -platform's value, or -1.
std::vector<std::string> platformList(int Argc, char** Argv, int& FromArgument) {
    std::string list = "xcb";
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    if (session == "x11") {
        list = "xcb";
    } else if (session == "wayland") {
        // Qt leaves a Wayland session of GNOME's to xcb.
        const QByteArray desktops = qgetenv("XDG_CURRENT_DESKTOP").toLower() + ' ' +
                                    qgetenv("XDG_SESSION_DESKTOP").toLower();
        if (!desktops.contains("gnome")) list = "wayland;xcb";
    }
    if (const char* env = std::getenv("QT_QPA_PLATFORM"); env && *env) list = env;
    FromArgument = -1;
    for (int i = 1; i + 1 < Argc; ++i) {
        std::string_view arg = Argv[i] ? Argv[i] : "";
        if (arg.starts_with("--")) arg.remove_prefix(1);
        if (arg == "-platform") {
            FromArgument = ++i;
            list = Argv[i] ? Argv[i] : "";
        }
    }
    std::vector<std::string> entries;
    std::string_view rest = list;
    while (!rest.empty()) {
        const auto semicolon = rest.find(';');
        if (semicolon != 0) entries.emplace_back(rest.substr(0, semicolon));
        rest =
            semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    }
    return entries;
}

}  // namespace

namespace {

// The Wayland compositor that answered ReachDisplay, if one did.
std::optional<DisplayProbe> answeredWayland;

}  // namespace

std::string ReachDisplay(int Argc, char** Argv, std::string& Notice) {
    answeredWayland.reset();
    int fromArgument = -1;
    std::vector<std::string> entries = platformList(Argc, Argv, fromArgument);
    bool dropped = false;
    for (std::size_t i = 0; i < entries.size();) {
        const std::string_view name = std::string_view(entries[i]).substr(0, entries[i].find(':'));
        const bool wayland = name.starts_with("wayland");
        if (!wayland && name != "xcb") break;  // a platform that needs no server
        const DisplayProbe probe =
            wayland ? ProbeWayland() : ProbeX11(qtOption(Argc, Argv, "display"));
        if (probe.Answer == DisplayAnswer::Answered || probe.Answer == DisplayAnswer::NotAsked) {
            if (wayland && probe.Answer == DisplayAnswer::Answered) answeredWayland = probe;
            break;
        }
        // Where nothing is there, Qt finds that out at once and says so, or
        // goes on to the next platform itself.
        if (probe.Answer == DisplayAnswer::Absent) {
            ++i;
            continue;
        }
        const std::string problem = DisplayProblem(probe, wayland);
        if (i + 1 == entries.size()) return "cannot open a window: " + problem;
        Notice += (Notice.empty() ? "" : "\n") + problem + "; trying " +
                  entries[i + 1].substr(0, entries[i + 1].find(':'));
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = true;
    }
    if (dropped) {
        // Qt is given the list without the servers that did not answer.
        static std::string rest;
        rest.clear();
        for (const std::string& entry : entries) rest += (rest.empty() ? "" : ";") + entry;
        if (fromArgument >= 0)
            Argv[fromArgument] = rest.data();
        else
            qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(rest));
    }
    return {};
}

std::string WaylandLostAtStart() {
    if (!answeredWayland) return {};
    const std::string who = "the Wayland compositor at " + answeredWayland->Name;
    if (answeredWayland->Name.starts_with("WAYLAND_SOCKET="))
        return who + " answered, then the connection was lost while Qt started";
    const DisplayProbe again = ProbeWayland();
    switch (again.Answer) {
        case DisplayAnswer::Answered:
        case DisplayAnswer::NotAsked:
            return {};
        case DisplayAnswer::Absent:
            return who + " went away while Qt started";
        default:
            return DisplayProblem(again, true);
    }
}

namespace {

bool sensibleFactor(double Factor) {
    return std::isfinite(Factor) && Factor >= kScaleFactorRange[0] &&
           Factor <= kScaleFactorRange[1];
}

// Name=Value removed from the environment, and the notice that says so.
std::string setAside(const char* Name, const QByteArray& Value, const char* Rule) {
    qunsetenv(Name);
    return std::string(Name) + "=" + Value.trimmed().toStdString() + " is left aside: " + Rule;
}

}  // namespace

std::vector<std::string> SetAsideBadScaleSettings() {
    std::vector<std::string> notices;
    // Qt's own readings: a text that is not a number Qt leaves aside by itself.
    if (const QByteArray text = qgetenv("QT_SCALE_FACTOR"); !text.isEmpty()) {
        bool number = false;
        const double factor = text.toDouble(&number);
        if (number && !sensibleFactor(factor))
            notices.push_back(setAside("QT_SCALE_FACTOR", text,
                                       "a scale factor must be a number from 0.1 to 10"));
    }
    // A factor for each screen, by order or by name: "1.5;2" or "HDMI-1=2;DP-1=1".
    if (const QByteArray text = qgetenv("QT_SCREEN_SCALE_FACTORS"); !text.isEmpty()) {
        bool bad = false;
        for (const QByteArray& entry : text.split(';')) {
            const qsizetype equals = entry.indexOf('=');
            bool number = false;
            const double factor = (equals < 0 ? entry : entry.mid(equals + 1)).toDouble(&number);
            if (number && !sensibleFactor(factor)) bad = true;
        }
        if (bad)
            notices.push_back(
                setAside("QT_SCREEN_SCALE_FACTORS", text,
                         "each screen's scale factor must be a number from 0.1 to 10"));
    }
    if (const QByteArray text = qgetenv("QT_FONT_DPI"); !text.isEmpty()) {
        bool number = false;
        const long long dpi = text.trimmed().toLongLong(&number, 0);
        if (number && (dpi < kFontDpiRange[0] || dpi > kFontDpiRange[1]))
            notices.push_back(
                setAside("QT_FONT_DPI", text, "a font DPI must be a whole number from 10 to 960"));
    }
    return notices;
}

}  // namespace platform::host
