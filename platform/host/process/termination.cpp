// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// SIGTERM and SIGINT: the handler tells the event loop through a pipe and wakes
// a watchdog thread, which ends the process if the loop has not ended it in time.
#include "process/termination.h"

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iterator>

namespace platform::host {

namespace {

// Everything the handler touches: lock-free atomics, a semaphore (sem_post is
// async-signal-safe) and messages formatted in advance.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
std::atomic<bool> armed{false};     // the handler acts only while this holds
std::atomic<int> inHandler{0};      // handlers running now, on any thread
std::atomic<int> signalsSeen{0};    // since the handlers were installed
std::atomic<int> loopWrite{-1};     // the pipe's write end the loop listens to
std::atomic<bool> stopping{false};  // the watchdog is told to stand down
std::atomic<bool> instanceAlive{false};
sem_t wake;  // posted by the first signal and by the stop

char lateMessage[256];
std::size_t lateLength = 0;
char secondMessage[256];
std::size_t secondLength = 0;

constexpr int kSignals[] = {SIGTERM, SIGINT};
struct sigaction previous[2];

void say(const char* text, std::size_t length) {
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, length);
}

void onSignal(int) {
    const int savedErrno = errno;
    inHandler.fetch_add(1);
    if (armed.load()) {
        if (signalsSeen.fetch_add(1) == 0) {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(loopWrite.load(), &byte, 1);
            sem_post(&wake);
        } else {
            say(secondMessage, secondLength);
            _exit(0);
        }
    }
    inHandler.fetch_sub(1);
    errno = savedErrno;
}

// Blocks until the first signal; then gives the process kGrace to end by itself.
// Ending anyway is _exit(0): no destructors, no atexit handlers and no stdio
// flushing, because the stuck thread may hold any lock they would need.
void watch() {
    while (sem_wait(&wake) != 0) {
    }
    if (stopping.load()) return;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const auto grace = std::chrono::duration_cast<std::chrono::nanoseconds>(Termination::kGrace);
    deadline.tv_sec += static_cast<time_t>(grace.count() / 1'000'000'000);
    deadline.tv_nsec += static_cast<long>(grace.count() % 1'000'000'000);
    if (deadline.tv_nsec >= 1'000'000'000) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1'000'000'000;
    }
    for (;;) {
        if (sem_clockwait(&wake, CLOCK_MONOTONIC, &deadline) == 0) {
            if (stopping.load()) return;
            continue;
        }
        if (errno == EINTR) continue;
        say(lateMessage, lateLength);
        _exit(0);
    }
}

void formatMessages() {
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    const auto lengthOf = [](int n) {
        return n < 0 ? std::size_t{0}
                     : std::min(static_cast<std::size_t>(n), sizeof lateMessage - 1);
    };
    lateLength = lengthOf(
        std::snprintf(lateMessage, sizeof lateMessage,
                      "%s: the window did not close within %lld ms of the signal; ending now\n",
                      name.constData(), static_cast<long long>(Termination::kGrace.count())));
    secondLength = lengthOf(std::snprintf(secondMessage, sizeof secondMessage,
                                          "%s: a second signal; ending now\n", name.constData()));
}

void endAtOnce(int) { _exit(0); }

}  // namespace

void Termination::EndAtOnceOnSignals() {
    // A closed stderr (a pipe whose reader is gone) must not end the program
    // at its first notice, nor turn the promised exit code into SIGPIPE's:
    // every write then fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = endAtOnce;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

Termination::Termination(std::function<void()> Request) {
    if (instanceAlive.exchange(true)) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        instanceAlive = false;
        return;
    }
    loopRead_ = fds[0];
    loopWrite_ = fds[1];
    sem_init(&wake, 0, 0);
    formatMessages();
    signalsSeen = 0;
    stopping = false;
    try {
        watchdog_ = std::thread(watch);
    } catch (...) {
        sem_destroy(&wake);
        ::close(loopRead_);
        ::close(loopWrite_);
        instanceAlive = false;
        return;
    }
    notifier_ = new QSocketNotifier(loopRead_, QSocketNotifier::Read, QCoreApplication::instance());
    const int readEnd = loopRead_;
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_,
                     [readEnd, request = std::move(Request)]() noexcept {
                         char buffer[16];
                         while (::read(readEnd, buffer, sizeof buffer) > 0) {
                         }
                         try {
                             if (request) request();
                         } catch (...) {
                             // Ending is wanted whatever failed: leave it to the watchdog.
                         }
                     });
    loopWrite = loopWrite_;
    armed = true;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &previous[i]);
    installed_ = true;
}

Termination::~Termination() {
    if (!installed_) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    // A handler that started before the line above may still be running on
    // another thread: wait for it before its pipe and semaphore go.
    armed = false;
    while (inHandler.load() != 0) std::this_thread::yield();
    stopping = true;
    sem_post(&wake);
    watchdog_.join();
    delete notifier_.data();
    loopWrite = -1;
    ::close(loopRead_);
    ::close(loopWrite_);
    sem_destroy(&wake);
    instanceAlive = false;
}

}  // namespace platform::host
