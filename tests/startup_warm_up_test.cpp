// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Which platform the start-up warm-up expects Qt to choose, from the arguments
// and the environment as Qt reads them: the X11 plugin's library is loaded
// ahead only where Qt will load it too.
#include "platform/host/startup_warm_up.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::host::StartupWarmUp;

// Each row of kCases runs as one test, which puts three environment variables into the row's
// state, builds an argument vector like main's and compares the answer with x11. The variables
// belong to the whole process and are not put back afterwards, so every run sets or unsets all
// three before it asks.
struct Case {
    const char* name;
    std::vector<std::string> arguments;   // after the program's name
    std::optional<std::string> platform;  // QT_QPA_PLATFORM
    std::optional<std::string> session;   // XDG_SESSION_TYPE
    std::optional<std::string> display;   // DISPLAY
    bool x11;
};

// An absent value removes the variable, while "" leaves it set but empty; the table has rows for
// both. The 1 lets setenv replace what an earlier row left.
void setOrUnset(const char* Name, const std::optional<std::string>& Value) {
    if (Value)
        setenv(Name, Value->c_str(), 1);
    else
        unsetenv(Name);
}

class QtWillChooseX11 : public testing::TestWithParam<Case> {};

TEST_P(QtWillChooseX11, AsQtReadsItsArgumentsAndEnvironment) {
    const Case& c = GetParam();
    setOrUnset("QT_QPA_PLATFORM", c.platform);
    setOrUnset("XDG_SESSION_TYPE", c.session);
    setOrUnset("DISPLAY", c.display);
    std::vector<std::string> strings{"tivolan"};
    strings.insert(strings.end(), c.arguments.begin(), c.arguments.end());
    // argv points into the strings' own buffers, so strings must be complete first: growing it
    // later could move them and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    // The closing null is not counted: for {"-platform"} argc is 2 and argv[2] is null.
    argv.push_back(nullptr);
    EXPECT_EQ(StartupWarmUp::QtWillChooseX11(static_cast<int>(strings.size()), argv.data()), c.x11);
}

// Names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
const Case kCases[] = {
    {"Default", {}, std::nullopt, std::nullopt, ":0", true},
    {"X11Session", {}, std::nullopt, "x11", ":0", true},
    {"NoDisplay", {}, std::nullopt, std::nullopt, std::nullopt, false},
    {"EmptyDisplay", {}, std::nullopt, std::nullopt, "", false},
    {"WaylandSession", {}, std::nullopt, "wayland", ":0", false},
    {"AskedForXcb", {}, "xcb", "wayland", ":0", true},
    {"AskedForXcbWithOptions", {}, "xcb:nomitshm", std::nullopt, ":0", true},
    {"AskedForWayland", {}, "wayland", std::nullopt, ":0", false},
    {"AskedForWaylandThenXcb", {}, "wayland;xcb", std::nullopt, ":0", false},
    {"AskedForOffscreen", {}, "offscreen", std::nullopt, ":0", false},
    {"AskedForAPrefixOfXcb", {}, "xc", std::nullopt, ":0", false},
    {"EmptyAskMeansDefault", {}, "", std::nullopt, ":0", true},
    {"ArgumentBeforeEnvironment", {"-platform", "offscreen"}, "xcb", std::nullopt, ":0", false},
    {"DoubleDashArgument", {"--platform", "xcb"}, "wayland", "wayland", ":0", true},
    {"ArgumentWithoutValue", {"-platform"}, "wayland", std::nullopt, ":0", false},
    {"OtherArguments", {"-style", "xcb"}, std::nullopt, std::nullopt, ":0", true},
};

INSTANTIATE_TEST_SUITE_P(Table, QtWillChooseX11, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& Info) { return Info.param.name; });

}  // namespace
