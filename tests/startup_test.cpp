// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The steps of start-up, each alone: the rules that say why start-up fails,
// the steps that end it in one line with exit code 1, Qt's start on the
// display, and the order the application object runs them in. Its own main:
// no Qt application exists until a test makes one (in a death test's child).
#include "platform/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/host/wayland/wayland_decorations.h"
#include "platform/invoke.h"

namespace startup = platform::startup;
using platform::host::WaylandDecorationFacts;
using platform::host::WaylandDecorations;
using testing::HasSubstr;
using testing::Not;

namespace {

char** savedArgv = nullptr;
// What a message handler of the test's own heard.
int heardCount = 0;
bool heardRight = false;

// Death tests run their statement in a child started afresh, so each child
// starts Qt (or does not) on its own.
class StartupSteps : public testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// ---- The rules --------------------------------------------------------------

struct ReasonCase {
    const char* name;
    std::vector<startup::HeldMessage> held;
    std::string lost;  // what the program found of a compositor gone
    const char* fatal;
    const char* reason;
};
void PrintTo(const ReasonCase& C, std::ostream* Out) { *Out << C.name; }

class FailureReason : public testing::TestWithParam<ReasonCase> {};

TEST_P(FailureReason, NamesWhyQtCouldNotStart) {
    const ReasonCase& c = GetParam();
    EXPECT_EQ(startup::FailureReason(c.fatal, c.held, c.lost).toStdString(), c.reason);
}

const startup::HeldMessage kXcb{QtWarningMsg, "qt.qpa.xcb", "could not connect to display :4",
                                true};
const startup::HeldMessage kPlugin{QtWarningMsg, "qt.qpa.plugin", "Could not load the plugin",
                                   true};
const startup::HeldMessage kOther{QtWarningMsg, "default", "something else was said", false};
constexpr const char* kFatal =
    "This application failed to start because no Qt platform plugin could be initialized.\n"
    "Reinstalling the application may fix this problem.";

INSTANTIATE_TEST_SUITE_P(
    Rules, FailureReason,
    testing::Values(
        ReasonCase{
            "TheWindowSystemsWords", {kOther, kXcb}, "", kFatal, "could not connect to display :4"},
        ReasonCase{
            "TheFirstOfThem", {kXcb, kPlugin}, "", kFatal, "could not connect to display :4"},
        ReasonCase{"OverACompositorLost",
                   {kXcb},
                   "the compositor at w went away",
                   kFatal,
                   "could not connect to display :4"},
        ReasonCase{"ACompositorLost",
                   {kOther},
                   "the compositor at w went away",
                   kFatal,
                   "the compositor at w went away"},
        ReasonCase{"QtsFirstLine",
                   {kOther},
                   "",
                   kFatal,
                   "This application failed to start because no Qt platform plugin could be "
                   "initialized."}),
    [](const testing::TestParamInfo<ReasonCase>& P) { return std::string(P.param.name); });

TEST(StartupRules, ThreadLineCarriesQtsReason) {
    EXPECT_EQ(startup::NoThreadLine(
                  "QThread::start: Thread creation error (Resource temporarily unavailable)")
                  .toStdString(),
              "cannot go on: a thread cannot be started (Resource temporarily unavailable; see "
              "ulimit -v)");
    EXPECT_EQ(startup::NoThreadLine("QThread::start: Thread creation error").toStdString(),
              "cannot go on: a thread cannot be started (see ulimit -v)");
}

TEST(StartupRules, ScreensTheProgramCannotPaintOn) {
    struct Case {
        bool hasScreen;
        const char* platform;
        bool onX11;
        int depth;
        const char* problem;
    };
    const Case cases[] = {
        {false, "linuxfb", false, 0, "the linuxfb platform has no screen"},
        {false, "xcb", true, 0, "the xcb platform has no screen"},
        {true, "xcb", true, 8,
         "the X screen is 8 bits deep; Qt paints on screens of 16 bits and more"},
        {true, "xcb", true, 15,
         "the X screen is 15 bits deep; Qt paints on screens of 16 bits and more"},
        {true, "xcb", true, 16, ""},
        {true, "xcb", true, 24, ""},
        {true, "wayland", false, 8, ""},  // only Qt's X11 backing store cannot
    };
    for (const Case& c : cases)
        EXPECT_EQ(startup::ScreenProblem(c.hasScreen, c.platform, c.onX11, c.depth).toStdString(),
                  c.problem)
            << c.platform << " " << c.depth;
}

TEST(StartupRules, TheProgramIsNamedAsStarted) {
    char path[] = "/usr/local/bin/tivolan-renamed";
    char* argv[] = {path, nullptr};
    QCoreApplication::setApplicationName(QString());
    startup::NameTheProgram(1, argv);
    EXPECT_EQ(startup::ProgramName(), "tivolan-renamed");
    // The name the program gave itself comes first.
    QCoreApplication::setApplicationName("tivolan");
    startup::NameTheProgram(1, argv);
    EXPECT_EQ(startup::ProgramName(), "tivolan");
}

// Who draws a window's decoration under Wayland, as the start-up step
// settles it. Asked before the step (before Qt exists, say), the answer is
// "not Wayland" until the step has run, not for good.
TEST(StartupRules, TheWaylandDecorationIsSettledNotFrozen) {
    EXPECT_EQ(platform::host::WhoDrawsWaylandDecorations(), WaylandDecorations::NotWayland);
    platform::host::SettleWaylandDecorations(WaylandDecorationFacts{true, true, false, false});
    EXPECT_EQ(platform::host::WhoDrawsWaylandDecorations(), WaylandDecorations::Compositor);
    platform::host::SettleWaylandDecorations(WaylandDecorationFacts{true, false, false, false});
    EXPECT_EQ(platform::host::WhoDrawsWaylandDecorations(), WaylandDecorations::Program);
    // Settled from this process's own facts: no Qt application, no Wayland.
    platform::host::SettleWaylandDecorations();
    EXPECT_EQ(platform::host::WhoDrawsWaylandDecorations(), WaylandDecorations::NotWayland);
}

// The compositor's window menu is asked for only from the program's own
// decoration, and only where the compositor said it shows one; settled anew
// each time.
TEST(StartupRules, TheCompositorsWindowMenuGoesWithTheProgramsDecoration) {
    struct Case {
        WaylandDecorationFacts facts;
        bool compositorMenu;
    };
    const Case cases[] = {
        {{true, false, false, false, true}, true},    // the program draws; a menu offered
        {{true, false, false, false, false}, false},  // none offered, or cannot say
        {{true, true, false, false, true}, false},    // the compositor draws the decoration
        {{true, false, false, true, true}, false},    // Qt draws it
        {{true, false, true, false, true}, false},    // no decoration at all
        {{false, false, false, false, true}, false},  // not Wayland
    };
    for (const Case& c : cases) {
        platform::host::SettleWaylandDecorations(c.facts);
        EXPECT_EQ(platform::host::CompositorShowsWindowMenu(), c.compositorMenu)
            << "case " << (&c - cases);
    }
    platform::host::SettleWaylandDecorations(
        WaylandDecorationFacts{true, false, false, false, true});
    // Settled from this process's own facts: no Qt application, no Wayland.
    platform::host::SettleWaylandDecorations();
    EXPECT_FALSE(platform::host::CompositorShowsWindowMenu());
}

TEST(StartupRules, WhoDrawsTheWaylandDecoration) {
    struct Case {
        WaylandDecorationFacts facts;
        WaylandDecorations frames;
    };
    const Case cases[] = {
        {{false, true, true, true}, WaylandDecorations::NotWayland},
        {{true, true, true, true},
         WaylandDecorations::Compositor},                       // the compositor's, whatever else
        {{true, false, true, true}, WaylandDecorations::None},  // asked for none
        {{true, false, false, true}, WaylandDecorations::Qt},   // the user asked for Qt's
        {{true, false, false, false}, WaylandDecorations::Program},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::host::DecideWaylandDecorations(c.facts), c.frames)
            << c.facts.onWayland << c.facts.compositorDraws << c.facts.disabled << c.facts.qtDraws;
}

// ---- The steps that end start-up ---------------------------------------------

TEST_F(StartupSteps, AFailureIsOneLineAndExitCodeOne) {
    EXPECT_EXIT(
        {
            char name[] = "tivolan";
            char* argv[2] = {};
            argv[0] = name;
            startup::NameTheProgram(1, argv);
            startup::FailStartup("cannot open a window: why");
        },
        testing::ExitedWithCode(1), "^tivolan: cannot open a window: why\n$");
}

TEST_F(StartupSteps, NoDisplayNamedEndsBeforeQt) {
    const char* const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"};
    EXPECT_EXIT(
        {
            for (const char* name : names) unsetenv(name);
            int argc = 1;
            startup::NameTheProgram(argc, savedArgv);
            startup::CheckWhatQtNeeds(argc, savedArgv);
            std::fputs("went on\n", stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        "^startup_test: cannot open a window: no display \\(neither DISPLAY nor "
        "WAYLAND_DISPLAY is set\\)\n$");
}

// Qt's own failures while it starts: one line with the window system's reason,
// not Qt's abort.
TEST_F(StartupSteps, QtFailingOnTheDisplayIsOneLine) {
    struct Case {
        const char* platform;
        const char* display;
        const char* line;
    };
    // :189 is a display no server of the test suite uses.
    const Case cases[] = {
        {"xcb", ":189",
         "^startup_test: cannot open a window: could not connect to display :189\n$"},
        {"linuxfb:fb=/nonexistent/fb0", nullptr,
         "^startup_test: cannot open a window: the linuxfb platform has no screen\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                setenv("QT_QPA_PLATFORM", c.platform, 1);
                if (c.display) setenv("DISPLAY", c.display, 1);
                int argc = 1;
                startup::NameTheProgram(argc, savedArgv);
                const auto qt = startup::OpenTheDisplay(argc, savedArgv);
                std::fputs("went on\n", stderr);
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), c.line)
            << c.platform;
    }
}

// Once Qt runs, a thread that cannot be made and a compositor gone end the
// program in one line too.
TEST_F(StartupSteps, FailuresOnceQtRunsAreOneLine) {
    struct Case {
        const char* said;
        const char* line;
    };
    const Case cases[] = {
        {"The Wayland connection broke. Did the Wayland compositor die?",
         "^startup_test: cannot go on: The Wayland connection broke. Did the Wayland compositor "
         "die\\?\n$"},
        {"QThread::start: Thread creation error (Resource temporarily unavailable)",
         "^startup_test: cannot go on: a thread cannot be started \\(Resource temporarily "
         "unavailable; see ulimit -v\\)\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                setenv("QT_QPA_PLATFORM", "offscreen", 1);
                int argc = 1;
                startup::NameTheProgram(argc, savedArgv);
                const auto qt = startup::OpenTheDisplay(argc, savedArgv);
                qWarning("%s", c.said);
                std::fputs("went on\n", stderr);
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), c.line)
            << c.said;
    }
}

// What Qt says while it starts is held back, and passed on to the handler
// before once it has started: each message once, with its type and category.
TEST_F(StartupSteps, QtsMessagesAreHeldThenPassedOn) {
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // Qt says it cannot find the plugin while its application starts.
            setenv("QT_QPA_GENERIC_PLUGINS", "tivolan-no-such-plugin", 1);
            qInstallMessageHandler(
                [](QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
                    if (!Text.contains("tivolan-no-such-plugin")) return;
                    heardCount += 1;
                    heardRight = Type == QtWarningMsg && Context.category &&
                                 std::strcmp(Context.category, "default") == 0;
                });
            int argc = 1;
            const auto qt = startup::OpenTheDisplay(argc, savedArgv);
            const int whileStarting = heardCount;
            startup::PassOnHeldMessages();
            std::fprintf(stderr, "heard %d while starting, %d after, %s\n", whileStarting,
                         heardCount, heardRight ? "as said" : "changed");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "heard 0 while starting, 1 after, as said");
}

// The heap gives a long text's memory back when it is freed: a block freed
// does not raise the size from which blocks get pages of their own.
TEST_F(StartupSteps, TheHeapKeepsLargeBlocksApart) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "glibc's own malloc only";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "glibc's own malloc only";
#endif
#endif
#if defined(__GLIBC__)
    const auto mappedAfterALargeFree = [](bool keepSmall) {
        if (keepSmall) startup::KeepTheHeapSmall();
        void* large = std::malloc(8 << 20);
        static_cast<volatile char*>(large)[0] = 1;
        std::free(large);
        const std::size_t before = mallinfo2().hblks;
        void* next = std::malloc(512 << 10);
        static_cast<volatile char*>(next)[0] = 1;
        const bool mapped = mallinfo2().hblks > before;
        std::free(next);
        return mapped;
    };
    // Without the step, glibc keeps the next block in the heap: the test can tell.
    EXPECT_EXIT(std::_Exit(mappedAfterALargeFree(false) ? 1 : 0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(mappedAfterALargeFree(true) ? 0 : 1), testing::ExitedWithCode(0), "");
#endif
}

// ---- The order the application object runs them in --------------------------

// The constructor starts nothing; Initialize starts Qt and what the program
// needs once it exists, the signals' handlers among them: a SIGTERM before the
// loop ends the program through it with exit code 0, the window never shown.
// The first window is made once who draws its decoration is settled.
TEST_F(StartupSteps, TheApplicationStartsInInitialize) {
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            int argc = 1;
            platform::TApplication application(argc, savedArgv);
            if (QCoreApplication::instance()) {
                std::fputs("Qt started in the constructor\n", stderr);
                std::_Exit(2);
            }
            application.Initialize();
            if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
                !platform::ProgramFrameClock()) {
                std::fputs("Qt or the frame clock is missing\n", stderr);
                std::_Exit(3);
            }
            // Who draws the decoration is settled again before the first
            // window, from what this process finds (no Wayland): an answer
            // given before then does not last.
            platform::host::SettleWaylandDecorations(
                WaylandDecorationFacts{true, false, false, false});
            platform::TForm* form = nullptr;
            application.CreateForm(form);
            if (!form || form->Widget()->parentWidget()) {
                std::fputs("the first window was made on an answer given before\n", stderr);
                std::_Exit(5);
            }
            raise(SIGTERM);
            const int code = application.Run();
            std::_Exit(code == 0 && form && !form->Widget()->isVisible() ? 0 : 4);
        },
        testing::ExitedWithCode(0), Not(HasSubstr("did not close")));
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    savedArgv = argv;
    return RUN_ALL_TESTS();
}
