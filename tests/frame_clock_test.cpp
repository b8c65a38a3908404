// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The frame clock's rule on an injected clock: tick patterns against the frames
// they must produce (when, and showing which tick), and the vblank grid read
// from jittered reports.
#include "platform/host/refresh/frame_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using platform::host::FrameClock;
using platform::host::SlotGrid;
using platform::host::VblankGrid;

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t k60Hz = platform::host::k60HzPeriodNs;

// A clock that moves only when told, a timer and a posted frame that run when
// the simulated event loop reaches them.
class FakeHost final : public platform::host::FrameHost {
  public:
    explicit FakeHost(SlotGrid Grid) : grid(Grid) {}
    std::int64_t NowNs() override { return now; }
    SlotGrid Slots() override { return grid; }
    void StartTimer(std::int64_t AtNs) override {
        timerAt = AtNs;
        ++timerStarts;
    }
    void PostFrame() override {
        posted = true;
        ++posts;
    }
    void FramePainted(std::int64_t) override {}
    bool PacesSlots() const override { return paced; }
    void WatchSlotEnd() override { ++watches; }

    bool paced = false;
    int watches = 0;
    std::int64_t now = 0;
    SlotGrid grid;
    std::optional<std::int64_t> timerAt;
    bool posted = false;
    int timerStarts = 0, posts = 0;
};

// The model's state is the number of the last tick; a frame records it.
struct Frame {
    std::int64_t At;
    int Shows;
};

class Screen final : public platform::host::FrameClient {
  public:
    Screen(const FakeHost& Host, const int& State) : host_(Host), state_(State) {}
    void PaintFrame() override { frames.push_back({host_.now, state_}); }
    std::vector<Frame> frames;

  private:
    const FakeHost& host_;
    const int& state_;
};

// One handler run: it starts at Start, changes the model at once and returns
// Duration later.
struct Tick {
    std::int64_t Start;
    std::int64_t Duration = 0;
};

// Drives a clock through ticks as an event loop would: what is posted runs
// first, then a timer that is due, then the next tick.
struct Loop {
    explicit Loop(SlotGrid Grid)
        : host(new FakeHost(Grid)), clock(std::unique_ptr<FakeHost>(host)) {}

    void until(std::int64_t Time) {
        for (;;) {
            if (host->posted) {
                host->posted = false;
                clock.PostedFrame();
            } else if (host->timerAt && *host->timerAt <= Time) {
                host->now = std::max(host->now, *host->timerAt);
                host->timerAt.reset();
                clock.TimerFired();
            } else {
                break;
            }
        }
        host->now = std::max(host->now, Time);
    }

    void play(const std::vector<Tick>& Ticks) {
        for (std::size_t i = 0; i < Ticks.size(); ++i) {
            until(Ticks[i].Start);
            const FrameClock::HandlerRun running(&clock);
            state = static_cast<int>(returns.size()) + 1;
            clock.Changed(&screen);
            host->now += Ticks[i].Duration;
            returns.push_back(host->now);
        }
    }

    FakeHost* host;
    FrameClock clock;
    int state = 0;
    Screen screen{*host, state};
    std::vector<std::int64_t> returns;  // when each tick's handler returned
};

std::vector<Tick> every(std::int64_t IntervalNs, std::int64_t FirstNs, std::int64_t SpanNs) {
    std::vector<Tick> ticks;
    for (std::int64_t t = FirstNs; t < FirstNs + SpanNs; t += IntervalNs) ticks.push_back({t});
    return ticks;
}

struct Pattern {
    std::string Name;
    SlotGrid Grid;
    std::vector<Tick> Ticks;
    // Ticks come at least once a slot: every slot they span has one frame.
    bool EverySlotFramed;
    // Ticks are further apart than a slot: each is painted as its handler returns.
    bool EveryTickOnReturn;
    // A tick (counted from 0) that must be shown as its handler returns, or -1.
    int OnReturnTick = -1;
};
// Named in test output by its name, not by its bytes (which hold pointers).
void PrintTo(const Pattern& P, std::ostream* Out) { *Out << P.Name; }

std::vector<Pattern> patterns() {
    const SlotGrid sixty{0, k60Hz};
    const SlotGrid shifted{7 * kMs + 300'000, k60Hz};
    const SlotGrid hz144{0, 6'944'444};
    std::vector<Pattern> rows = {
        {"every 1 ms", sixty, every(1 * kMs, 3 * kMs, 1000 * kMs), true, false},
        {"every 5 ms", sixty, every(5 * kMs, 3 * kMs, 1000 * kMs), true, false},
        {"every 5 ms, other phase", shifted, every(5 * kMs, 3 * kMs, 1000 * kMs), true, false},
        {"every 8 ms", sixty, every(8 * kMs, 1 * kMs, 1000 * kMs), true, false},
        {"every 16 ms", sixty, every(16 * kMs, 9 * kMs, 1000 * kMs), true, false},
        {"every 17 ms", sixty, every(17 * kMs, 2 * kMs, 1000 * kMs), false, true},
        {"every 33 ms", sixty, every(33 * kMs, 12 * kMs, 1000 * kMs), false, true},
        {"every 100 ms", sixty, every(100 * kMs, 5 * kMs, 1000 * kMs), false, true},
        {"every 5 ms at 144 Hz", hz144, every(5 * kMs, 3 * kMs, 1000 * kMs), true, false},
        {"every 8 ms at 144 Hz", hz144, every(8 * kMs, 1 * kMs, 1000 * kMs), false, true},
    };
    // A burst: twenty ticks within a millisecond, then nothing.
    Pattern burst{"a burst", sixty, {}, false, false};
    for (int i = 0; i < 20; ++i) burst.Ticks.push_back({40 * kMs + i * 50'000});
    rows.push_back(burst);
    // Ticks every 5 ms, one of whose handlers runs for 40 ms.
    Pattern slow{"a long handler", sixty, every(5 * kMs, 3 * kMs, 300 * kMs), false, false, 20};
    slow.Ticks[20].Duration = 40 * kMs;
    std::vector<Tick> kept;
    for (const Tick& t : slow.Ticks) {
        if (t.Start <= slow.Ticks[20].Start || t.Start >= slow.Ticks[20].Start + 40 * kMs)
            kept.push_back(t);
    }
    slow.Ticks = kept;
    rows.push_back(slow);
    return rows;
}

class FramePacing : public testing::TestWithParam<Pattern> {};

TEST_P(FramePacing, FramesFollowTheRefreshSlots) {
    const Pattern& p = GetParam();
    Loop run(p.Grid);
    run.play(p.Ticks);
    const std::int64_t lastReturn = run.returns.back();
    run.until(lastReturn + p.Grid.PeriodNs + 1);
    const std::vector<Frame>& frames = run.screen.frames;
    ASSERT_FALSE(frames.empty());

    // At most one frame a slot, frames in order, each showing a tick that had
    // come by then.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(p.Grid.SlotOf(frames[i - 1].At), p.Grid.SlotOf(frames[i].At))
                << "two frames in one slot at " << frames[i].At;
            EXPECT_GT(frames[i].Shows, frames[i - 1].Shows) << "a frame with nothing new";
        }
        ASSERT_GE(frames[i].Shows, 1);
        EXPECT_LE(p.Ticks[static_cast<std::size_t>(frames[i].Shows) - 1].Start, frames[i].At);
    }
    // Every tick is on the screen within one slot of its handler's return.
    std::size_t f = 0;
    for (std::size_t t = 0; t < p.Ticks.size(); ++t) {
        while (f < frames.size() && frames[f].Shows < static_cast<int>(t) + 1) ++f;
        ASSERT_LT(f, frames.size()) << "tick " << t + 1 << " never shown";
        EXPECT_LE(frames[f].At - run.returns[t], p.Grid.PeriodNs)
            << "tick " << t + 1 << " shown late";
        if (p.EveryTickOnReturn) {
            EXPECT_EQ(frames[f].Shows, static_cast<int>(t) + 1)
                << "tick " << t + 1 << " merged away";
            EXPECT_EQ(frames[f].At, run.returns[t]) << "tick " << t + 1 << " not shown on return";
        }
    }
    if (p.OnReturnTick >= 0) {
        const auto t = static_cast<std::size_t>(p.OnReturnTick);
        const auto shown = std::find_if(frames.begin(), frames.end(), [&](const Frame& frame) {
            return frame.Shows == p.OnReturnTick + 1;
        });
        ASSERT_NE(shown, frames.end());
        EXPECT_EQ(shown->At, run.returns[t]);
    }
    // The first tick comes in a slot with no frame yet: it is shown as it returns.
    EXPECT_EQ(frames.front().At, run.returns.front());
    if (p.EverySlotFramed) {
        const std::int64_t first = p.Grid.SlotOf(p.Ticks.front().Start);
        const std::int64_t last = p.Grid.SlotOf(lastReturn);
        std::vector<std::int64_t> framed;
        for (const Frame& frame : frames) framed.push_back(p.Grid.SlotOf(frame.At));
        for (std::int64_t slot = first; slot <= last; ++slot)
            EXPECT_NE(std::find(framed.begin(), framed.end(), slot), framed.end())
                << "slot " << slot << " repeats the picture before it";
        // Past the first, a frame that waited comes exactly at its slot's start.
        for (std::size_t i = 1; i < frames.size(); ++i) {
            const auto at = frames[i].At;
            const bool onReturn =
                std::find(run.returns.begin(), run.returns.end(), at) != run.returns.end();
            if (!onReturn) {
                EXPECT_EQ(at, p.Grid.StartOf(p.Grid.SlotOf(at))) << "frame " << i;
            }
        }
    }
    // Still afterwards: nothing is painted, armed or posted any more.
    const int timers = run.host->timerStarts, posts = run.host->posts;
    const std::size_t count = frames.size();
    EXPECT_FALSE(run.host->timerAt.has_value());
    run.until(lastReturn + 2000 * kMs);
    EXPECT_EQ(frames.size(), count);
    EXPECT_EQ(run.host->timerStarts, timers);
    EXPECT_EQ(run.host->posts, posts);
}

INSTANTIATE_TEST_SUITE_P(TickPatterns, FramePacing, testing::ValuesIn(patterns()),
                         [](const testing::TestParamInfo<Pattern>& row) {
                             std::string name;
                             for (char c : row.param.Name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(FrameClockRule, BurstShowsFirstAndLastTickOnly) {
    Loop run({0, k60Hz});
    std::vector<Tick> burst;
    for (int i = 0; i < 20; ++i) burst.push_back({40 * kMs + i * 50'000});
    run.play(burst);
    run.until(200 * kMs);
    ASSERT_EQ(run.screen.frames.size(), 2u);
    EXPECT_EQ(run.screen.frames[0].Shows, 1);
    EXPECT_EQ(run.screen.frames[1].Shows, 20);
    EXPECT_EQ(run.screen.frames[1].At, run.host->grid.StartOf(run.host->grid.SlotOf(40 * kMs) + 1));
}

// A slot ends where the next begins: a change at that very time is the next
// slot's first, painted at once, not held for a timer.
TEST(FrameClockRule, AChangeAtASlotsEndIsTheNextSlotsFrame) {
    Loop run({0, k60Hz});
    run.play({{5 * kMs}});
    ASSERT_EQ(run.screen.frames.size(), 1u);
    // At the first slot's very end: painted as its handler returns.
    run.play({{k60Hz}});
    ASSERT_EQ(run.screen.frames.size(), 2u) << "the second slot's first change waited";
    EXPECT_EQ(run.screen.frames[1].At, k60Hz);
    // Just before the second slot's end: that slot has its frame, so it waits.
    run.play({{2 * k60Hz - 1}});
    EXPECT_EQ(run.screen.frames.size(), 2u);
    run.until(100 * kMs);
    ASSERT_EQ(run.screen.frames.size(), 3u);
    EXPECT_EQ(run.screen.frames[2].At, 2 * k60Hz);
}

TEST(FrameClockRule, ChangesOutsideHandlersArePostedAndMerged) {
    Loop run({0, k60Hz});
    run.host->now = 5 * kMs;
    for (int i = 1; i <= 3; ++i) {
        run.state = i;
        run.clock.Changed(&run.screen);
    }
    EXPECT_TRUE(run.screen.frames.empty()) << "painted in the middle of the caller's work";
    EXPECT_EQ(run.host->posts, 1);
    run.until(5 * kMs);
    ASSERT_EQ(run.screen.frames.size(), 1u);
    EXPECT_EQ(run.screen.frames[0].Shows, 3);
}

TEST(FrameClockRule, NestedHandlersPaintWhenTheOutermostReturns) {
    Loop run({0, k60Hz});
    run.host->now = 5 * kMs;
    {
        const FrameClock::HandlerRun outer(&run.clock);
        run.state = 1;
        run.clock.Changed(&run.screen);
        {
            const FrameClock::HandlerRun inner(&run.clock);
            run.state = 2;
            run.clock.Changed(&run.screen);
        }
        EXPECT_TRUE(run.screen.frames.empty()) << "a frame showed half of what a handler did";
        run.state = 3;
        EXPECT_EQ(run.clock.HandlerDepth(), 1);
    }
    ASSERT_EQ(run.screen.frames.size(), 1u);
    EXPECT_EQ(run.screen.frames[0].Shows, 3);
    EXPECT_EQ(run.host->posts, 0);
}

TEST(FrameClockRule, AMovedGridMakesNoRoomForASecondFrame) {
    // The phase read from the screen moves later by 4 ms after a frame; a
    // change just after the frame still waits for that frame's slot to end.
    for (const std::int64_t shift : {4 * kMs, -4 * kMs}) {
        SCOPED_TRACE(shift);
        Loop run({0, k60Hz});
        run.play({{20 * kMs}});
        run.host->grid.PhaseNs += shift;
        run.play({{21 * kMs}});
        run.until(200 * kMs);
        ASSERT_EQ(run.screen.frames.size(), 2u);
        EXPECT_EQ(run.screen.frames[1].At, 2 * k60Hz) << "not at the end of the first frame's slot";
    }
}

TEST(FrameClockRule, AGridMovedBeforeTheTimerKeepsOneFramePerSlot) {
    // A frame at 20 ms, a change at 25 ms waits for the slot's end; before its
    // timer fires the phase read from the screen moves. The frame the timer
    // paints holds the slot that begins there, and a change 3 ms into that slot
    // waits for its end as well.
    for (const std::int64_t shift : {kMs / 4, 2 * kMs, -kMs / 4, -2 * kMs}) {
        SCOPED_TRACE(shift);
        Loop run({0, k60Hz});
        run.play({{20 * kMs}, {25 * kMs}});
        ASSERT_EQ(run.host->timerAt, 2 * k60Hz);
        run.host->grid.PhaseNs += shift;
        run.until(2 * k60Hz);
        ASSERT_EQ(run.screen.frames.size(), 2u);
        const std::int64_t change = 2 * k60Hz + shift + 3 * kMs;
        run.play({{change}});
        run.until(200 * kMs);
        ASSERT_EQ(run.screen.frames.size(), 3u);
        EXPECT_EQ(run.screen.frames[2].At,
                  run.host->grid.StartOf(run.host->grid.SlotOf(change) + 1))
            << "a second frame in the slot the timer's frame holds";
    }
}

TEST(FrameClockRule, ACompositorsCallbacksEndTheSlots) {
    Loop run({0, k60Hz});
    run.host->paced = true;
    run.play({{5 * kMs}});
    ASSERT_EQ(run.screen.frames.size(), 1u) << "the first change waits for nothing";
    EXPECT_EQ(run.host->watches, 1);
    // Ticks while the compositor has the frame: they wait for its callback,
    // however long it takes.
    run.play({{10 * kMs}, {15 * kMs}, {40 * kMs}});
    EXPECT_EQ(run.screen.frames.size(), 1u);
    run.host->now = 45 * kMs;
    run.clock.SlotEnded();
    ASSERT_EQ(run.screen.frames.size(), 2u);
    EXPECT_EQ(run.screen.frames[1].Shows, 4);
    EXPECT_EQ(run.host->watches, 2);
    // The slot ends with nothing new: nothing is painted or watched any more.
    run.clock.SlotEnded();
    run.until(1000 * kMs);
    EXPECT_EQ(run.screen.frames.size(), 2u);
    EXPECT_EQ(run.host->watches, 2);
    // A change after that is painted as its handler returns.
    run.play({{1000 * kMs}});
    ASSERT_EQ(run.screen.frames.size(), 3u);
    EXPECT_EQ(run.screen.frames[2].At, 1000 * kMs);
    EXPECT_EQ(run.host->timerStarts, 0) << "a timer of its own beside the compositor's pace";
}

TEST(FrameClockRule, ForgottenClientIsNotPainted) {
    Loop run({0, k60Hz});
    run.host->now = 5 * kMs;
    run.clock.Changed(&run.screen);
    run.clock.Forget(&run.screen);
    run.until(100 * kMs);
    EXPECT_TRUE(run.screen.frames.empty());
    EXPECT_EQ(run.clock.Frames(), 0u);
}

TEST(SlotGrid, SlotsRoundDownOnBothSidesOfThePhase) {
    const SlotGrid grid{100, 10};
    const struct {
        std::int64_t Time, Slot;
    } cases[] = {{100, 0}, {109, 0}, {110, 1}, {99, -1}, {90, -1}, {89, -2}, {0, -10}};
    for (const auto& c : cases) {
        EXPECT_EQ(grid.SlotOf(c.Time), c.Slot) << c.Time;
        EXPECT_LE(grid.StartOf(c.Slot), c.Time);
        EXPECT_GT(grid.StartOf(c.Slot + 1), c.Time);
    }
}

// Vblank reports every Every vblanks with times that jitter by up to Jitter.
struct Reports {
    std::string Name;
    std::int64_t PeriodNs, PhaseNs, JitterNs;
    int Every;
};
void PrintTo(const Reports& R, std::ostream* Out) { *Out << R.Name; }

class VblankReading : public testing::TestWithParam<Reports> {};

TEST_P(VblankReading, GridMatchesTheTrueVblanks) {
    const Reports& r = GetParam();
    VblankGrid grid;
    EXPECT_FALSE(grid.Grid().has_value());
    std::uint64_t vblank = 1000;
    // A fixed, uneven jitter sequence in [-Jitter, +Jitter].
    const int pattern[] = {3, -7, 10, 0, -10, 6, -2, 8, -5, 1};
    for (int i = 0; i < 40; ++i, vblank += static_cast<std::uint64_t>(r.Every)) {
        const std::int64_t truth = r.PhaseNs + static_cast<std::int64_t>(vblank) * r.PeriodNs;
        grid.Add(truth + r.JitterNs * pattern[i % 10] / 10, vblank);
        ASSERT_TRUE(grid.Grid().has_value());
    }
    const SlotGrid got = *grid.Grid();
    EXPECT_NEAR(static_cast<double>(got.PeriodNs), static_cast<double>(r.PeriodNs),
                static_cast<double>(r.PeriodNs) * 1e-3);
    // The slot boundary near the last report lies within the jitter of the truth.
    const std::int64_t truth = r.PhaseNs + static_cast<std::int64_t>(vblank) * r.PeriodNs;
    const std::int64_t boundary = got.StartOf(got.SlotOf(truth + r.PeriodNs / 2));
    EXPECT_LE(std::llabs(boundary - truth), r.JitterNs + r.PeriodNs / 500) << boundary - truth;
}

INSTANTIATE_TEST_SUITE_P(Screens, VblankReading,
                         testing::Values(Reports{"exact60", k60Hz, 123'456, 0, 1},
                                         Reports{"jittery60", k60Hz, 5 * kMs, 1 * kMs, 30},
                                         Reports{"jittery144", 6'944'444, 0, 300'000, 72},
                                         Reports{"exact75_every_vblank", 13'333'333, 2 * kMs, 0, 1},
                                         Reports{"jittery50_every_vblank", 20 * kMs, 0, 500'000,
                                                 1}),
                         [](const testing::TestParamInfo<Reports>& row) { return row.param.Name; });

TEST(VblankReading, ALateReportMovesNothingButANewPhaseIsTaken) {
    VblankGrid grid;
    std::uint64_t vblank = 0;
    for (int i = 0; i < 10; ++i, vblank += 30)
        grid.Add(static_cast<std::int64_t>(vblank) * k60Hz, vblank);
    const SlotGrid before = *grid.Grid();
    grid.Add(static_cast<std::int64_t>(vblank) * k60Hz + 6 * kMs, vblank);  // late by 6 ms
    EXPECT_EQ(grid.Grid()->PhaseNs, before.PhaseNs);
    EXPECT_EQ(grid.Grid()->PeriodNs, before.PeriodNs);
    // The screen's phase really moved by 6 ms: taken after three reports.
    for (int i = 0; i < 3; ++i) {
        vblank += 30;
        grid.Add(static_cast<std::int64_t>(vblank) * k60Hz + 6 * kMs, vblank);
    }
    const std::int64_t truth = static_cast<std::int64_t>(vblank) * k60Hz + 6 * kMs;
    EXPECT_LE(std::llabs(grid.Grid()->StartOf(grid.Grid()->SlotOf(truth + kMs)) - truth), kMs / 10);
}

TEST(VblankReading, ReportsNoScreenCouldGiveAreIgnored) {
    // Equal times, time going back, a count going back: the grid keeps a
    // period a screen can have.
    const struct {
        std::int64_t Time;
        std::uint64_t Vblank;
    } reports[] = {{1'000 * kMs, 100}, {1'000 * kMs, 101}, {900 * kMs, 160}, {1'500 * kMs, 50},
                   {1'500 * kMs, 51},  {1'500 * kMs, 52},  {1'500 * kMs, 53}};
    VblankGrid grid;
    for (const auto& r : reports) {
        grid.Add(r.Time, r.Vblank);
        ASSERT_TRUE(grid.Grid().has_value());
        EXPECT_GE(grid.Grid()->PeriodNs, VblankGrid::kMinPeriodNs);
        EXPECT_LE(grid.Grid()->PeriodNs, VblankGrid::kMaxPeriodNs);
    }
}

TEST(VblankReading, ARateChangeIsFollowed) {
    VblankGrid grid;
    std::uint64_t vblank = 10;
    std::int64_t t = 0;
    for (int i = 0; i < 10; ++i, vblank += 30, t += 30 * k60Hz) grid.Add(t, vblank);
    EXPECT_NEAR(static_cast<double>(grid.Grid()->PeriodNs), k60Hz, 1000);
    for (int i = 0; i < 10; ++i, vblank += 30, t += 30 * 6'944'444) grid.Add(t, vblank);
    EXPECT_NEAR(static_cast<double>(grid.Grid()->PeriodNs), 6'944'444, 1000);
}

}  // namespace

// Frames painted at the gaps given (each {gap, count}), a vblank report
// answering each ask a period later (but the first, with LoseFirst): the
// times at which a report was asked for.
struct Gaps {
    std::int64_t GapNs;
    int Count;
};
std::vector<std::int64_t> asksFor(const std::vector<Gaps>& Pattern, bool LoseFirst = false) {
    platform::host::VblankAsking asking;
    std::vector<std::int64_t> asks;
    std::int64_t answerAt = -1;  // none due
    bool haveGrid = false;
    std::int64_t now = 1'000 * kMs;
    for (const Gaps& part : Pattern) {
        for (int i = 0; i < part.Count; ++i, now += part.GapNs) {
            if (answerAt >= 0 && answerAt <= now) {
                asking.Answered(answerAt);
                haveGrid = true;
                answerAt = -1;
            }
            if (!asking.FramePainted(now, k60Hz, haveGrid)) continue;
            asks.push_back(now);
            if (!(LoseFirst && asks.size() == 1)) answerAt = now + k60Hz;
        }
    }
    return asks;
}

TEST(VblankAsking, ReportsAreAskedForOnlyWhileFramesCanShareASlot) {
    const std::int64_t refresh = platform::host::VblankAsking::kRefreshNs;
    const struct {
        const char* Name;
        std::vector<Gaps> Pattern;
        std::size_t Asks;
    } cases[] = {
        // About 3 s of frames at each rate.
        {"a frame every refresh", {{k60Hz, 180}}, 6},
        {"every 16 ms", {{16 * kMs, 188}}, 6},
        {"every 18 ms, within a tenth of a refresh", {{18 * kMs, 167}}, 6},
        {"every 20 ms", {{20 * kMs, 150}}, 1},
        {"every 33 ms", {{33 * kMs, 91}}, 1},
        {"one frame after a long stillness", {{k60Hz, 2}, {10'000 * kMs, 2}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::int64_t> asks = asksFor(c.Pattern);
        EXPECT_EQ(asks.size(), c.Asks);
        // Asked again once the grid is RefreshNs old, within a frame or two.
        for (std::size_t i = 1; i < asks.size(); ++i) {
            EXPECT_GE(asks[i] - asks[i - 1], refresh);
            EXPECT_LE(asks[i] - asks[i - 1], refresh + 3 * k60Hz);
        }
    }
}

TEST(VblankAsking, FramesComingCloserAgainReadAnOldGridAtOnce) {
    // Slow frames for 2 s, then a frame a refresh: the first close frame asks.
    const std::int64_t start = 1'000 * kMs, closeAt = start + 100 * 20 * kMs + k60Hz;
    const std::vector<std::int64_t> asks = asksFor({{20 * kMs, 100}, {k60Hz, 10}});
    ASSERT_EQ(asks.size(), 2U);
    EXPECT_EQ(asks[0], start);
    EXPECT_EQ(asks[1], closeAt);
    // A grid read less than RefreshNs before is kept.
    EXPECT_EQ(asksFor({{20 * kMs, 10}, {k60Hz, 10}}).size(), 1U);
}

TEST(VblankAsking, AnAnswerThatNeverCameIsAskedForAgain) {
    const std::int64_t refresh = platform::host::VblankAsking::kRefreshNs;
    for (const std::int64_t gap : {k60Hz, 20 * kMs}) {
        SCOPED_TRACE(gap);
        const std::vector<std::int64_t> asks = asksFor({{gap, 60}}, true);
        ASSERT_GE(asks.size(), 2U);
        EXPECT_GE(asks[1] - asks[0], refresh);
        EXPECT_LE(asks[1] - asks[0], refresh + gap);
    }
}

TEST(VblankAsking, SaysWhyItAsked) {
    const std::int64_t refresh = platform::host::VblankAsking::kRefreshNs;
    platform::host::VblankAsking asking;
    const std::int64_t start = 1'000 * kMs;
    ASSERT_TRUE(asking.FramePainted(start, k60Hz, false));
    EXPECT_STREQ(asking.Why(), "no slots yet");
    asking.Answered(start + 5 * kMs);
    EXPECT_FALSE(asking.FramePainted(start + 600 * kMs, k60Hz, true)) << "frames far apart";
    ASSERT_TRUE(asking.FramePainted(start + 615 * kMs, k60Hz, true));
    EXPECT_STREQ(asking.Why(), "close");
    EXPECT_EQ(asking.CloseGapNs(), 15 * kMs);
    EXPECT_FALSE(asking.FramePainted(start + 630 * kMs, k60Hz, true)) << "the answer is awaited";
    ASSERT_TRUE(asking.FramePainted(start + 615 * kMs + refresh, k60Hz, true));
    EXPECT_STREQ(asking.Why(), "unanswered");
}
