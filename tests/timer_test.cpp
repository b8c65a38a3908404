// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The timer's rules: same-value changes leave the countdown alone, other changes
// restart it, no ticks while disabled or at interval 0, long intervals armed as
// asked, no burst of catch-up ticks, no tick inside a tick, and the failure
// when no timer can be had.
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "platform/application.h"
#include "platform/exceptions.h"
#include "platform/host/process/descriptor_reserve.h"
#include "test_support.h"

using namespace std::chrono;
using platform::TObject;
using platform::TTimer;
using test_support::spin;

namespace {

template <class F>
bool throws(F&& f) {
    try {
        f();
        return false;
    } catch (const platform::EOutOfResources&) {
        return true;
    }
}

class TimerTest : public testing::Test {
  protected:
    TTimer* makeTimer(std::uint32_t interval, bool enabled = true) {
        TTimer* timer = owner.CreateComponent<TTimer>();
        timer->SetEnabled(enabled);
        timer->SetInterval(interval);
        timer->SetOnTimer([this](TObject*) { ++ticks; });
        return timer;
    }

    platform::TComponent owner{nullptr};
    int ticks = 0;
};

TEST_F(TimerTest, SameValueLeavesTheRunningCountdownAlone) {
    TTimer* timer = makeTimer(300);
    // The countdown well under way.
    ASSERT_TRUE(
        test_support::waitFor([&] { return timer->TimeToNextTick() <= milliseconds(180); }, 2000));
    const auto before = timer->TimeToNextTick();
    timer->SetInterval(300);
    timer->SetEnabled(true);
    // A restart would have put the next tick a whole 300 ms away again.
    EXPECT_LE(timer->TimeToNextTick(), before);
    EXPECT_LT(timer->TimeToNextTick(), milliseconds(250));
}

TEST_F(TimerTest, OtherValueRestartsAFullCountdown) {
    TTimer* timer = makeTimer(300);
    ASSERT_TRUE(
        test_support::waitFor([&] { return timer->TimeToNextTick() <= milliseconds(180); }, 2000));
    timer->SetInterval(400);
    EXPECT_GT(timer->TimeToNextTick(), milliseconds(350));
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    EXPECT_GT(timer->TimeToNextTick(), milliseconds(350));
}

TEST_F(TimerTest, TicksOnlyWhileEnabledWithNonZeroInterval) {
    TTimer* timer = makeTimer(2);
    ASSERT_TRUE(test_support::waitFor([&] { return ticks >= 3; }, 2000));

    timer->SetEnabled(false);
    EXPECT_FALSE(timer->Counting());
    ticks = 0;
    test_support::letTimersRun(20, 2);
    EXPECT_EQ(ticks, 0) << "ticks while disabled";

    timer->SetInterval(0);
    timer->SetEnabled(true);
    EXPECT_FALSE(timer->Counting());
    test_support::letTimersRun(20, 2);
    EXPECT_EQ(ticks, 0) << "ticks at interval 0";

    // Enabled all along: a non-zero interval starts the ticks at once.
    timer->SetInterval(2);
    EXPECT_TRUE(timer->Counting());
    EXPECT_TRUE(test_support::waitFor([&] { return ticks >= 3; }, 2000));
}

TEST_F(TimerTest, LongIntervalsAreArmedAsAskedAndDoNotFireEarly) {
    for (std::uint32_t interval : {2147483647u, 2147483648u, 4294967295u}) {
        TTimer* timer = makeTimer(interval);
        ASSERT_TRUE(timer->Counting()) << interval;
        const auto left = timer->TimeToNextTick();
        EXPECT_LE(left, milliseconds(interval)) << interval;
        EXPECT_GT(left, milliseconds(interval) - seconds(5)) << interval;
    }
    test_support::letTimersRun(15, 2);
    EXPECT_EQ(ticks, 0);
}

TEST_F(TimerTest, BackFromALongIntervalTo5msTicksAtOnce) {
    TTimer* timer = makeTimer(4294967295u);
    test_support::letTimersRun(10, 2);
    EXPECT_EQ(ticks, 0);
    timer->SetInterval(5);
    EXPECT_LE(timer->TimeToNextTick(), milliseconds(5));
    EXPECT_TRUE(test_support::waitFor([&] { return ticks >= 3; }, 2000));
}

TEST_F(TimerTest, ALongHandlerIsFollowedByOneLateTickNotABurst) {
    TTimer* timer = makeTimer(5);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> at;
    timer->SetOnTimer([&](TObject*) {
        at.push_back(clock.nsecsElapsed());
        // The first tick keeps the program busy for 20 intervals.
        if (at.size() == 1) std::this_thread::sleep_for(milliseconds(100));
    });
    ASSERT_TRUE(test_support::waitFor([&] { return at.size() >= 8; }, 5000));
    // The ticks after the busy one come no faster than the schedule allows,
    // counted from the first of them: one late tick, then the next at its slot
    // (which may be at once), then one an interval; a slot may fall just
    // before the late tick's time was taken, hence one interval of room.
    // Catching up would deliver the twenty missed ones within a few
    // milliseconds. A busy machine only delays ticks: it cannot fail this.
    constexpr qint64 interval = 5'000'000;
    for (std::size_t i = 3; i < at.size(); ++i) {
        const qint64 since = at[i] - at[1];
        EXPECT_GE(since, (static_cast<qint64>(i) - 3) * interval)
            << "tick " << i << " came " << since / 1000 << " us after the late one";
    }
}

TEST_F(TimerTest, ATickNeverRunsInsideAnother) {
    TTimer* timer = makeTimer(1);
    int depth = 0, deepest = 0, calls = 0;
    timer->SetOnTimer([&](TObject*) {
        ++depth;
        ++calls;
        deepest = std::max(deepest, depth);
        // A handler that runs the event loop, as a message box does.
        if (calls < 5) spin(10);
        --depth;
    });
    ASSERT_TRUE(test_support::waitFor([&] { return calls >= 8; }, 3000));
    EXPECT_EQ(deepest, 1);
}

TEST_F(TimerTest, HandlerMayChangeItsOwnTimer) {
    TTimer* timer = makeTimer(1);
    timer->SetOnTimer([&](TObject*) {
        ++ticks;
        timer->SetInterval(timer->Interval() == 1 ? 2 : 1);
        if (ticks == 5) timer->SetEnabled(false);
    });
    EXPECT_TRUE(test_support::waitFor([&] { return !timer->Enabled(); }, 3000));
    test_support::letTimersRun(10, 2);
    EXPECT_EQ(ticks, 5);
}

TEST_F(TimerTest, OutOfTimersRaisesKeepsTheValueAndRecovers) {
    TTimer* timer = makeTimer(0);
    // UBSan checks a virtual call on a type it has not met yet with the help
    // of a pipe; meet the types used below while descriptors are still free.
    try {
        throw platform::EOutOfResources("not yet");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "not yet");
    }
    timer->SetInterval(1000);
    timer->SetInterval(2000);
    timer->SetInterval(0);
    // Inside the exhaustion only plain variables are written: test macros
    // would meet new types there.
    std::exception_ptr error;
    std::uint32_t intervalAfterFailure = 0;
    bool countingAfterFailure = true, stopThrew = true, startThrew = false;
    bool enabledAfterFailure = false, recoveryThrew = true, countingAfterRecovery = false;
    bool lastFreeThrew = false;
    {
        test_support::DescriptorExhaustion exhaustion;
        try {
            timer->SetInterval(3);
        } catch (const platform::EOutOfResources&) {
            error = std::current_exception();
        }
        intervalAfterFailure = timer->Interval();
        countingAfterFailure = timer->Counting();
        // Stopping needs no timer; starting again fails the same way.
        stopThrew = throws([&] { timer->SetEnabled(false); });
        startThrew = throws([&] { timer->SetEnabled(true); });
        enabledAfterFailure = timer->Enabled();
        // A countdown that would leave the windows no descriptor is refused.
        exhaustion.releaseOne();
        lastFreeThrew = throws([&] { timer->SetInterval(4); });
        // The next change that can start a countdown resumes the ticks.
        for (int i = 0; i < platform::host::descriptors::kForWindows; ++i) exhaustion.releaseOne();
        recoveryThrew = throws([&] { timer->SetInterval(2); });
        countingAfterRecovery = timer->Counting();
    }
    EXPECT_EQ(intervalAfterFailure, 3u);
    EXPECT_FALSE(countingAfterFailure);
    EXPECT_FALSE(stopThrew);
    EXPECT_TRUE(startThrew);
    EXPECT_TRUE(enabledAfterFailure);
    EXPECT_TRUE(lastFreeThrew);
    EXPECT_FALSE(recoveryThrew);
    EXPECT_TRUE(countingAfterRecovery);
    ASSERT_TRUE(error) << "no error raised";
    try {
        std::rethrow_exception(error);
    } catch (const platform::EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Not enough timers available");
    }
    EXPECT_TRUE(test_support::waitFor([&] { return ticks >= 3; }, 2000));
}

}  // namespace
