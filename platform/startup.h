// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The steps of the program's start, each on its own so that each can be tried
// alone. The application object calls them in order (application.cpp, where
// the whole sequence stands in one place); a step that finds the program
// cannot go on says why in one line and ends it with exit code 1.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QApplication;

namespace platform::startup {

// ---- Before Qt --------------------------------------------------------------

// The heap holds no more than the program uses (glibc's malloc settings).
void KeepTheHeapSmall();

// The name said before every line of start-up: Qt's application name where the
// program set one, else the file name the program was started as.
void NameTheProgram(int Argc, char** Argv);
const std::string& ProgramName();

// Says Text on stderr as one line, after the program's name.
void SayLine(const char* Text);
// Says Reason so and ends the process with exit code 1, at once.
[[noreturn]] void FailStartup(const QString& Reason);

// What must hold before Qt starts (a display named, descriptors to start on),
// then the display servers Qt would try, each asked for an answer with a
// deadline: fails start-up where the program cannot go on, and says the
// notice where a server that does not answer was taken out of Qt's list.
void CheckWhatQtNeeds(int& Argc, char** Argv);
// The scale settings no screen can show the window at are left aside, with
// a notice each.
void SetAsideBadScaleSettings();
// A session bus that never answers is left aside, with a notice.
void AvoidASilentSessionBus();

// ---- Qt ---------------------------------------------------------------------

// Qt's application on the display. The window system's complaints are held
// back while Qt starts; where it fails, or starts on a platform the program
// cannot paint on, start-up fails with one line naming why.
std::unique_ptr<QApplication> OpenTheDisplay(int& Argc, char** Argv);
// Qt started: the complaints held back go on to the handlers before, as they
// came.
void PassOnHeldMessages();

// ---- The rules the steps follow, pure --------------------------------------

// A message Qt gave while it started.
struct HeldMessage {
    QtMsgType type;
    const char* category;  // a logging category's name: a string that stays
    QString text;
    bool windowSystem = false;  // from the window system's plugins
};

// Why Qt could not start, from its fatal message's first line, the messages
// held back (the first of the window system's names the reason) and what the
// program found of a Wayland compositor lost meanwhile (used where Qt names
// no reason of its own).
QString FailureReason(const QString& FatalText, const std::vector<HeldMessage>& Held,
                      const std::string& WaylandLost);

// The line for a thread Qt could not start, from Qt's own message.
QString NoThreadLine(const QString& QtText);

// Why the program cannot paint on the screen Qt found, or empty: none at all,
// or an X screen of fewer than 16 bits.
QString ScreenProblem(bool HasScreen, const QString& PlatformName, bool OnX11, int Depth);

}  // namespace platform::startup
