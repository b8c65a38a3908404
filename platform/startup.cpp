// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The steps of start-up: the checks before Qt, Qt's start on the display with
// its failures said in one line, and the messages held back meanwhile.
#include "platform/startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <mutex>
#include <utility>

#include "platform/host/display/display.h"
#include "platform/host/display/window_buffers.h"
#include "platform/host/process/session_bus.h"
#include "platform/host/process/startup_check.h"
#include "platform/host/wayland/wayland_connection.h"

namespace platform::startup {

namespace {

QtMessageHandler previousHandler = nullptr;
// Qt's threads (the xcb event reader) may log while it starts, too.
std::mutex heldMutex;
std::vector<HeldMessage> heldStartupMessages;

// The program's name before its messages, taken once, so that reporting
// needs no memory.
std::string programName;

// The window system's plugins complain under their own categories, or as an
// uncategorised message: the Wayland plugin's "Failed to create wl_display" is
// a critical message in Qt 6.4 and a warning in Qt 6.8. (Qt's own words, as
// Qt 6.4 and 6.8 say them; another wording is passed on as it comes.)
bool fromWindowSystem(const QMessageLogContext& context, const QString& text) {
    const char* category = context.category;
    if (category && std::strncmp(category, "qt.qpa", 6) == 0) return true;
    // A platform plugin that could not be loaded (out of address space, say):
    // Qt 6.8 then names a missing library for the xcb plugin, which is not why.
    if (category && std::strcmp(category, "qt.core.plugin.loader") == 0 &&
        text.contains(QLatin1String("/platforms/")))
        return true;
    return text.startsWith(QLatin1String("Failed to create wl_display"));
}

bool uncategorised(const QMessageLogContext& context) {
    return !context.category || std::strcmp(context.category, "default") == 0;
}

// Qt's Wayland plugin says this (in Qt 6.4 and 6.8 alike), on its own thread,
// just before it ends the process (with code 1 on Qt 6.4, 255 on Qt 6.8): the
// compositor went away.
bool waylandConnectionLost(const QString& text) {
    return text.startsWith(QLatin1String("The Wayland connection"));
}

// A thread Qt needs could not be made (the address space is used up, under
// ulimit -v): Qt's D-Bus connection would then wait for its thread for ever.
// Qt 6.4 and 6.8 say so in these words.
bool threadNotMade(const QString& text) {
    return text.startsWith(QLatin1String("QThread::start: Thread creation error"));
}

// While Qt starts, a failure to reach the window system ends in qFatal and an
// abort with a long text; say it in one line and exit instead.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (waylandConnectionLost(text)) FailStartup("cannot open a window: " + text);
    if (threadNotMade(text)) FailStartup(NoThreadLine(text));
    if (type == QtFatalMsg) {
        const std::lock_guard lock(heldMutex);
        FailStartup("cannot open a window: " +
                    FailureReason(text, heldStartupMessages, host::WaylandLostAtStart()));
    }
    // The window system's complaints and the uncategorised ones (where
    // linuxfb says it found no frame buffer) are held back: one line is said
    // if start-up fails, and all are passed on if it does not.
    const bool windowSystem = fromWindowSystem(context, text);
    if (type != QtDebugMsg && (windowSystem || uncategorised(context))) {
        const std::lock_guard lock(heldMutex);
        heldStartupMessages.push_back({type, context.category, text, windowSystem});
        return;
    }
    if (previousHandler) previousHandler(type, context, text);
}

// Once Qt runs: everything goes on as before, but a thread that could not be
// made, which would leave Qt waiting for ever, and the compositor's loss.
void runningMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (threadNotMade(text)) FailStartup(NoThreadLine(text));
    // Qt finds a compositor gone on its own thread, also just after it
    // started: the same one line and exit code 1 whenever it comes.
    if (waylandConnectionLost(text)) FailStartup("cannot go on: " + text);
    if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

// A long text given up must give its memory back: glibc raises the size from
// which a block gets pages of its own each time such a block is freed, up to
// 32 MB, so the next long text would stay in the heap once freed; fixing the
// size at its start value keeps every large block apart and returned on free.
void KeepTheHeapSmall() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // One arena for all threads: Qt's event reader and the start-up threads
    // allocate little, and each arena of their own would keep pages.
    mallopt(M_ARENA_MAX, 1);
#endif
}

void NameTheProgram(int Argc, char** Argv) {
    programName = QCoreApplication::applicationName().toStdString();
    if (programName.empty() && Argc > 0 && Argv[0])
        programName = QFileInfo(QString::fromLocal8Bit(Argv[0])).fileName().toStdString();
}

const std::string& ProgramName() { return programName; }

void SayLine(const char* Text) {
    if (programName.empty())
        std::fprintf(stderr, "%s\n", Text);
    else
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), Text);
    std::fflush(stderr);
}

// One line, whichever thread fails first: Qt's Wayland thread may find the
// compositor gone while the main thread says so too. A later caller waits for
// the first one's exit, which would otherwise cut its line short.
namespace {
std::atomic_flag failing;  // clear: C++20
}  // namespace

void FailStartup(const QString& Reason) {
    if (failing.test_and_set()) {
        for (;;) pause();
    }
    SayLine(qPrintable(Reason));
    std::_Exit(EXIT_FAILURE);
}

void CheckWhatQtNeeds(int& Argc, char** Argv) {
    if (const std::string problem = host::StartupProblem(Argc, Argv); !problem.empty())
        FailStartup(QString::fromStdString(problem));
    std::string notice;
    if (const std::string problem = host::ReachDisplay(Argc, Argv, notice); !problem.empty())
        FailStartup(QString::fromStdString(problem));
    if (!notice.empty()) SayLine(notice.c_str());
}

void SetAsideBadScaleSettings() {
    for (const std::string& setAside : host::SetAsideBadScaleSettings()) SayLine(setAside.c_str());
}

void AvoidASilentSessionBus() {
    if (host::AvoidSilentSessionBus())
        SayLine("the session bus does not answer; going on without it");
}

std::unique_ptr<QApplication> OpenTheDisplay(int& Argc, char** Argv) {
    previousHandler = qInstallMessageHandler(startupMessageHandler);
    auto qt = std::make_unique<QApplication>(Argc, Argv);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (const QString problem = ScreenProblem(screen != nullptr, QGuiApplication::platformName(),
                                              host::OnX11(), screen ? screen->depth() : 0);
        !problem.isEmpty())
        FailStartup("cannot open a window: " + problem);
        // Qt 6.4 starts without the compositor's wl_compositor where the
        // connection broke before its globals came, and crashes at the first
        // window; 6.8 ends on the break itself. Said as the break is said.
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (!host::QtHasWaylandCompositor()) {
        const std::string lost = host::WaylandLostAtStart();
        FailStartup(QString::fromStdString(
            "cannot open a window: " +
            (lost.empty() ? std::string("the Wayland compositor offers no wl_compositor") : lost)));
    }
#endif
    qInstallMessageHandler(runningMessageHandler);
    return qt;
}

// The handlers before this one (the notices window_buffers drops) see each
// message with its own category and type.
void PassOnHeldMessages() {
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(heldMutex);
        held = std::exchange(heldStartupMessages, {});
    }
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category);
        if (previousHandler) previousHandler(message.type, context, message.text);
    }
}

QString FailureReason(const QString& FatalText, const std::vector<HeldMessage>& Held,
                      const std::string& WaylandLost) {
    for (const HeldMessage& held : Held)
        if (held.windowSystem) return held.text;
    // Qt 6.8 gives no reason of its own where the compositor went away
    // while its Wayland plugin started (its words are under a category).
    if (!WaylandLost.empty()) return QString::fromStdString(WaylandLost);
    return FatalText.section('\n', 0, 0);
}

// Qt names the error in brackets after the text: "... error (Resource
// temporarily unavailable)".
QString NoThreadLine(const QString& QtText) {
    const qsizetype open = QtText.indexOf('('), close = QtText.lastIndexOf(')');
    const QString why =
        open >= 0 && close > open ? QtText.mid(open + 1, close - open - 1) + "; " : QString();
    return "cannot go on: a thread cannot be started (" + why + "see ulimit -v)";
}

QString ScreenProblem(bool HasScreen, const QString& PlatformName, bool OnX11, int Depth) {
    // A platform that started without a screen (linuxfb with no frame buffer)
    // would end in qFatal at the first window.
    if (!HasScreen) return "the " + PlatformName + " platform has no screen";
    // Qt's X11 backing store has no image format for a screen of fewer than
    // 16 bits (8-bit colour maps): nothing is painted, and a focused edit's
    // cursor crashes Qt's text layout. Said before anything is painted.
    if (OnX11 && Depth < 16)
        return "the X screen is " + QString::number(Depth) +
               " bits deep; Qt paints on screens of 16 bits and more";
    return {};
}

}  // namespace platform::startup
