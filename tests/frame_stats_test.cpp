// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// How frame_watch turns damage rectangles into frames, and frames into the
// figures of its summary line: frames/s, interval percentiles, repeated refreshes.
#include "bench/frame_watch/frame_stats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using frame_watch::Damage;
using frame_watch::Frame;
using frame_watch::FrameMerger;
using frame_watch::Summarize;

std::vector<Frame> Merge(const std::vector<Damage>& damages, std::int64_t mergeUs) {
    FrameMerger merger(mergeUs);
    std::vector<Frame> frames;
    for (const Damage& d : damages)
        if (auto f = merger.Add(d)) frames.push_back(*f);
    if (auto f = merger.Flush()) frames.push_back(*f);
    return frames;
}

struct MergeCase {
    std::string name;
    std::vector<Damage> damages;
    std::vector<Frame> frames;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, GivesTheFramesExpected) {
    const MergeCase& c = GetParam();
    const std::vector<Frame> got = Merge(c.damages, 2000);
    ASSERT_EQ(got.size(), c.frames.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(got[i].timeUs, c.frames[i].timeUs);
        EXPECT_EQ(got[i].x, c.frames[i].x);
        EXPECT_EQ(got[i].y, c.frames[i].y);
        EXPECT_EQ(got[i].w, c.frames[i].w);
        EXPECT_EQ(got[i].h, c.frames[i].h);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, MergeTest,
    ::testing::Values(
        MergeCase{"None", {}, {}}, MergeCase{"One", {{100, 5, 6, 7, 8}}, {{100, 5, 6, 7, 8}}},
        // The old and the new box of one move, flushed together: one frame
        // timed by the first, boxed around both.
        MergeCase{"OldAndNewBox",
                  {{1000, 10, 10, 65, 65}, {1050, 15, 13, 65, 65}},
                  {{1000, 10, 10, 70, 68}}},
        // Exactly the merge distance apart still joins; one µs more does not.
        MergeCase{"AtTheMergeDistance", {{0, 0, 0, 1, 1}, {2000, 9, 9, 1, 1}}, {{0, 0, 0, 10, 10}}},
        MergeCase{"PastTheMergeDistance",
                  {{0, 0, 0, 1, 1}, {2001, 9, 9, 1, 1}},
                  {{0, 0, 0, 1, 1}, {2001, 9, 9, 1, 1}}},
        // The distance counts from the last rectangle, so a chain of close
        // ones stays one frame even when it lasts longer than the distance.
        MergeCase{
            "Chain", {{0, 0, 0, 2, 2}, {1500, 4, 0, 2, 2}, {3000, 8, 0, 2, 2}}, {{0, 0, 0, 10, 2}}},
        // A rectangle inside the frame's box does not change the box.
        MergeCase{"Inside", {{0, 0, 0, 100, 100}, {10, 20, 20, 5, 5}}, {{0, 0, 0, 100, 100}}},
        // Negative coordinates (a child reaching past the top-left) and boxes
        // at the far end of int do not wrap.
        MergeCase{"Negative", {{0, -5, -3, 10, 10}, {1, 2, 2, 4, 4}}, {{0, -5, -3, 11, 10}}},
        MergeCase{
            "FarAway", {{0, 0, 0, 1, 1}, {1, 2147483000, 0, 600, 1}}, {{0, 0, 0, 2147483600, 1}}},
        // Ticks 5 ms apart are frames of their own.
        MergeCase{"Ticks",
                  {{0, 0, 0, 1, 1}, {5000, 1, 0, 1, 1}, {10000, 2, 0, 1, 1}},
                  {{0, 0, 0, 1, 1}, {5000, 1, 0, 1, 1}, {10000, 2, 0, 1, 1}}}),
    [](const auto& test) { return test.param.name; });

TEST(MergeTest, ExpireClosesAFrameOnlyAfterTheMergeDistance) {
    FrameMerger merger(2000);
    EXPECT_FALSE(merger.Deadline());
    EXPECT_FALSE(merger.Add({1000, 1, 2, 3, 4}));
    ASSERT_TRUE(merger.Deadline());
    EXPECT_EQ(*merger.Deadline(), 3000);
    EXPECT_FALSE(merger.Expire(3000));
    const auto f = merger.Expire(3001);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->timeUs, 1000);
    EXPECT_EQ(f->w, 3);
    EXPECT_FALSE(merger.Deadline());
    EXPECT_FALSE(merger.Flush());
}

// Frame times every periodUs (plus a repeating jitter pattern) over spanUs.
std::vector<std::int64_t> Times(std::int64_t periodUs, std::int64_t spanUs,
                                std::vector<std::int64_t> jitterUs = {0}) {
    std::vector<std::int64_t> t;
    for (std::int64_t i = 0; i * periodUs < spanUs; ++i)
        t.push_back(i * periodUs + jitterUs[static_cast<std::size_t>(i) % jitterUs.size()]);
    return t;
}

// Sixty whole refreshes of a 60 Hz screen.
constexpr std::int64_t kSecond = 60 * 16667;

struct SummaryCase {
    std::string name;
    std::vector<std::int64_t> times;
    std::int64_t spanUs;
    double fps, p10Ms, p50Ms, p90Ms, maxMs, repeatShare;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, GivesTheFiguresExpected) {
    const SummaryCase& c = GetParam();
    const frame_watch::Summary s = Summarize(c.times, 0, c.spanUs);
    EXPECT_EQ(s.frames, c.times.size());
    EXPECT_NEAR(s.fps, c.fps, 0.05);
    EXPECT_NEAR(s.p10Ms, c.p10Ms, 0.001);
    EXPECT_NEAR(s.p50Ms, c.p50Ms, 0.001);
    EXPECT_NEAR(s.p90Ms, c.p90Ms, 0.001);
    EXPECT_NEAR(s.maxMs, c.maxMs, 0.001);
    EXPECT_NEAR(s.repeatShare, c.repeatShare, 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SummaryTest,
    ::testing::Values(
        // Nothing painted: every refresh repeats the picture.
        SummaryCase{"Still", {}, kSecond, 0, 0, 0, 0, 0, 1},
        SummaryCase{"OneFrame", {500'000}, kSecond, 1, 0, 0, 0, 0, 59.0 / 60},
        // A frame on every refresh, even one that wanders ±0.5 ms about it.
        SummaryCase{"EveryRefresh", Times(16667, 1'000'000), kSecond, 60, 16.667, 16.667, 16.667,
                    16.667, 0},
        SummaryCase{"EveryRefreshJittered", Times(16667, 1'000'000, {0, 500, -400, 300}), kSecond,
                    60, 15.767, 17.167, 17.367, 17.367, 0},
        // 50 frames/s: one refresh in six repeats.
        SummaryCase{"FiftyPerSecond", Times(20000, 1'000'000), kSecond, 50, 20, 20, 20, 20,
                    10.0 / 60},
        // 30 frames/s: every other refresh repeats.
        SummaryCase{"ThirtyPerSecond", Times(33334, 1'000'000), kSecond, 30, 33.334, 33.334, 33.334,
                    33.334, 0.5},
        // Faster than the screen: no refresh repeats.
        SummaryCase{"TwoHundredPerSecond", Times(5000, 1'000'000), kSecond, 200, 5, 5, 5, 5, 0},
        // Alternating 26 and 22 ms, and the percentiles show both. Seven
        // frames in 150 ms cannot fill more than six of its eight whole slots.
        SummaryCase{"Judder",
                    {0, 26000, 48000, 74000, 96000, 122000, 144000},
                    150'000,
                    46.67,
                    22,
                    22,
                    26,
                    26,
                    2.0 / 8},
        // A stall of 100 ms among 60 Hz frames (each in the middle of its
        // slot) shows in p90, max and in the five repeated refreshes of eleven.
        SummaryCase{"Stall",
                    {8000, 8000 + 16667, 8000 + 2 * 16667, 8000 + 8 * 16667, 8000 + 9 * 16667,
                     8000 + 10 * 16667},
                    11 * 16667,
                    32.73,
                    16.667,
                    16.667,
                    100.002,
                    100.002,
                    5.0 / 11}),
    [](const auto& test) { return test.param.name; });

TEST(SummaryTest, NearestRankPercentiles) {
    // Intervals 1..10 ms: p10 is the first, p50 the fifth, p90 the ninth.
    std::vector<std::int64_t> t{0};
    for (int i = 1; i <= 10; ++i) t.push_back(t.back() + i * 1000);
    const frame_watch::Summary s = Summarize(t, 0, t.back());
    EXPECT_DOUBLE_EQ(s.p10Ms, 1);
    EXPECT_DOUBLE_EQ(s.p50Ms, 5);
    EXPECT_DOUBLE_EQ(s.p90Ms, 9);
    EXPECT_DOUBLE_EQ(s.maxMs, 10);
}

TEST(SummaryTest, AnEmptySpanHasNoRateAndNoRefreshes) {
    const frame_watch::Summary s = Summarize({}, 5, 5);
    EXPECT_EQ(s.fps, 0);
    EXPECT_EQ(s.repeatShare, 0);
}

}  // namespace
