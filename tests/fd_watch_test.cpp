// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The descriptor watch under the event loop it runs in (this test runs under
// Qt's GLib loop and again with QT_NO_GLIB=1): which kind it is, readable
// means called, no call inside a call, a callback that throws, and a watch
// destroyed by its own callback or by another's.
#include "platform/host/refresh/fd_watch.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "test_support.h"

using platform::host::FdWatch;
using test_support::spin;

namespace {

// An eventfd: readable while its count is not zero.
class Counter {
  public:
    Counter() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Counter() { ::close(fd); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    void Signal() const {
        const std::uint64_t one = 1;
        EXPECT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }
    void Drain() const {
        std::uint64_t count = 0;
        (void)!::read(fd, &count, sizeof count);
    }

    const int fd;
};

// The run under Qt's own loop is told so by argument, apart from the
// environment that makes it so.
TEST(FdWatch, IsAGLibSourceUnderGLibsLoopOnly) {
    const bool notifier = QCoreApplication::arguments().contains("--expect-notifier");
    EXPECT_EQ(FdWatch::OnGLib(), !notifier);
}

TEST(FdWatch, CallsWhileReadable) {
    Counter counter;
    int calls = 0;
    FdWatch watch(counter.fd, [&] {
        ++calls;
        counter.Drain();
    });
    spin(20);
    EXPECT_EQ(calls, 0) << "called before the descriptor was readable";

    counter.Signal();
    ASSERT_TRUE(test_support::waitFor([&] { return calls == 1; }, 2000));
    spin(20);
    EXPECT_EQ(calls, 1) << "called again once drained";
}

TEST(FdWatch, NeverCalledInsideItselfAndCalledAgainAfter) {
    Counter counter;
    int depth = 0, deepest = 0, calls = 0, nestedWakeUps = 0;
    FdWatch watch(counter.fd, [&] {
        ++depth;
        ++calls;
        deepest = std::max(deepest, depth);
        // Left readable, and a nested event loop run, as a message box does.
        // The descriptor is out of the poll meanwhile: the loop sleeps,
        // instead of waking at once again and again.
        if (calls == 1) {
            const auto awake =
                QObject::connect(QAbstractEventDispatcher::instance(),
                                 &QAbstractEventDispatcher::awake, [&] { ++nestedWakeUps; });
            spin(50);
            QObject::disconnect(awake);
        }
        if (calls >= 2) counter.Drain();
        --depth;
    });
    counter.Signal();
    ASSERT_TRUE(test_support::waitFor([&] { return calls >= 2; }, 2000))
        << "still readable after the nested loop, but not called again";
    EXPECT_EQ(deepest, 1);
    EXPECT_LT(nestedWakeUps, 100) << "the nested loop spun on the readable descriptor";
    spin(20);
    EXPECT_EQ(calls, 2);
}

TEST(FdWatch, OneDestroyedByAnothersCallbackIsNotCalled) {
    // Both readable in the same wake-up; whichever runs first destroys the
    // other (as one timer's tick may stop another).
    Counter first, second;
    std::unique_ptr<FdWatch> a, b;
    int aCalls = 0, bCalls = 0;
    a = std::make_unique<FdWatch>(first.fd, [&] {
        ++aCalls;
        first.Drain();
        b.reset();
    });
    b = std::make_unique<FdWatch>(second.fd, [&] {
        ++bCalls;
        second.Drain();
        a.reset();
    });
    first.Signal();
    second.Signal();
    ASSERT_TRUE(test_support::waitFor([&] { return aCalls + bCalls >= 1; }, 2000));
    spin(30);
    EXPECT_EQ(aCalls + bCalls, 1) << "a watch destroyed before its turn was called";
}

TEST(FdWatch, WhatTheCallbackThrowsStopsThere) {
    Counter counter;
    int calls = 0;
    FdWatch watch(counter.fd, [&] {
        counter.Drain();
        if (++calls == 1) throw std::runtime_error("thrown by a callback");
    });
    counter.Signal();
    ASSERT_TRUE(test_support::waitFor([&] { return calls == 1; }, 2000));
    counter.Signal();
    EXPECT_TRUE(test_support::waitFor([&] { return calls == 2; }, 2000))
        << "the watch stopped after its callback threw";
}

TEST(FdWatch, MayBeDestroyedByItsOwnCallback) {
    Counter first, second;
    int firstCalls = 0, secondCalls = 0;
    std::unique_ptr<FdWatch> doomed;
    // The callback's captures must outlive the watch's destruction inside it.
    auto state = std::make_shared<int>(0);
    doomed = std::make_unique<FdWatch>(first.fd, [&, state] {
        ++firstCalls;
        doomed.reset();
        ++*state;  // still alive here: the callback is kept while it runs
    });
    FdWatch other(second.fd, [&] {
        ++secondCalls;
        second.Drain();
    });
    first.Signal();
    second.Signal();
    ASSERT_TRUE(test_support::waitFor([&] { return firstCalls == 1 && secondCalls == 1; }, 2000));
    spin(30);
    // The first descriptor is still readable: a watch that outlived its
    // destruction would be called again.
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(*state, 1);
    EXPECT_EQ(doomed, nullptr);
}

}  // namespace
