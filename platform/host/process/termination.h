// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// SIGTERM and SIGINT end the program: through the event loop when it answers,
// by a watchdog thread when it does not, at once on a second signal.
#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <chrono>
#include <functional>
#include <thread>

namespace platform::host {

class Termination {
  public:
    // How long the loop has to answer a signal before the program ends anyway.
    static constexpr std::chrono::milliseconds kGrace{2000};

    // Installs the handlers of SIGTERM and SIGINT. Request runs in the event
    // loop when the first signal comes (it should close the windows and quit
    // the loop). If the process has not ended kGrace after that signal, it
    // ends with exit code 0 without running any more code of its own; so it
    // does on a second signal. One instance at a time; it needs a
    // QCoreApplication. If the handlers cannot be installed, the signals keep
    // their previous dispositions.
    explicit Termination(std::function<void()> Request);
    // Gives the signals their previous dispositions back and stops the watchdog.
    ~Termination();

    Termination(const Termination&) = delete;
    Termination& operator=(const Termination&) = delete;

    bool Installed() const { return installed_; }

    // From now until an instance is installed, and again once it is gone,
    // SIGTERM and SIGINT end the process at once with exit code 0: before the
    // event loop runs and after it has ended there is no window to close.
    // Called first thing in main, so that no moment of start-up or tear-down
    // leaves the signals their default (exit code 143 or 130).
    static void EndAtOnceOnSignals();

  private:
    // Owned by the QCoreApplication, so it goes with it if that goes first.
    QPointer<QSocketNotifier> notifier_;
    std::thread watchdog_;
    int loopRead_ = -1;
    int loopWrite_ = -1;
    bool installed_ = false;
};

}  // namespace platform::host
