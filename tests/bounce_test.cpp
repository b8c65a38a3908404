// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The bounce rule, tick by tick: edges with equality, the turn one tick late,
// steps that point away from an edge, steps larger than the field, and
// wrap-around at the limits of 32-bit arithmetic.
#include "motion/bounce.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "wrapping_reference.h"

namespace {

// Checks BounceStep in two ways: a table of worked cases played tick by tick, and a sweep of
// extreme inputs compared with the rule recomputed in 64 bits. The position goes in as arguments
// and comes back as the result, but the step lives in StepX and StepY outside the call, so both
// tests set the two before calling and read them back afterwards. The sweep's expected values rest
// on Wrap32, which a test of its own checks along with the other wrapping helpers.
constexpr std::int32_t kSize = 65;
// With a size of 65 the far edges are touched at Left 640 (640 + 65 = 705) and at Top 320 (320 +
// 65 = 385).
constexpr std::int32_t kFieldWidth = 705;
constexpr std::int32_t kFieldHeight = 385;

struct Tick {
    std::int32_t Left, Top, StepX, StepY;  // after the tick
};

// A start state and the state expected after each tick in turn; every tick starts from the result
// of the one before.
struct Case {
    const char* name;
    std::int32_t left, top, stepX, stepY;
    std::vector<Tick> ticks;
};

// The edges are tested on the position before the move, then the step, negated or not, is added.
// From 631 with step 5: 696 and 701 are short of 705, so Left goes to 636 and 641; 641 + 65 = 706
// turns the step, and Left returns to 636. Near edge: 2 moves to -3 unturned, and only the next
// tick sees -3 <= 0. In the wrapping row INT_MAX + 65 becomes INT_MIN + 64, below 705, so nothing
// turns until the position itself has wrapped below zero.
const Case kCases[] = {
    {"start state stands still", 256, 288, 0, 0, {{256, 288, 0, 0}, {256, 288, 0, 0}}},
    {"moves right by its step", 256, 288, 5, 0, {{261, 288, 5, 0}, {266, 288, 5, 0}}},
    {"far edge touched or crossed turns in the same tick",
     631,
     288,
     5,
     0,
     {{636, 288, 5, 0}, {641, 288, 5, 0}, {636, 288, -5, 0}}},
    {"far edge exactly touched turns", 640, 288, 5, 0, {{635, 288, -5, 0}}},
    {"one short of the far edge does not turn", 639, 288, 5, 0, {{644, 288, 5, 0}}},
    {"crosses the near edge, turns one tick later",
     2,
     288,
     -5,
     0,
     {{-3, 288, -5, 0}, {2, 288, 5, 0}}},
    {"exactly at the near edge turns", 0, 288, -5, 0, {{5, 288, 5, 0}}},
    {"step pointing away from a touched near edge alternates",
     -3,
     288,
     5,
     0,
     {{-8, 288, -5, 0}, {-3, 288, 5, 0}, {-8, 288, -5, 0}}},
    {"step pointing away from a touched far edge alternates",
     641,
     288,
     -5,
     0,
     {{646, 288, 5, 0}, {641, 288, -5, 0}, {646, 288, 5, 0}}},
    {"step larger than the field",
     256,
     288,
     1000,
     0,
     {{1256, 288, 1000, 0},
      {256, 288, -1000, 0},
      {-744, 288, -1000, 0},
      {256, 288, 1000, 0},
      {1256, 288, 1000, 0}}},
    {"vertical axis: bottom edge exactly touched turns", 256, 320, 0, 3, {{256, 317, 0, -3}}},
    {"vertical axis: top crossed, turns next tick",
     256,
     1,
     0,
     -3,
     {{256, -2, 0, -3}, {256, 1, 0, 3}}},
    {"axes are independent", 641, 100, 5, 7, {{636, 107, -5, 7}, {631, 114, -5, 7}}},
    {"both axes turn in one tick", 0, 0, -1, -1, {{1, 1, 1, 1}}},
    {"negating the most negative step leaves it, and the sum wraps",
     256,
     288,
     INT_MIN,
     0,
     {{256 + INT_MIN, 288, INT_MIN, 0}, {256, 288, INT_MIN, 0}}},
    {"Left + Width wraps negative, so no far-edge turn",
     INT_MAX,
     288,
     5,
     0,
     {{INT_MIN + 4, 288, 5, 0}, {INT_MAX, 288, -5, 0}}},
    {"largest step wraps the position", 256, 288, INT_MAX, 0, {{INT_MIN + 255, 288, INT_MAX, 0}}},
    {"vertical wrap at the limit", 256, INT_MAX - 10, 0, 20, {{256, INT_MIN + 9, 0, 20}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// failures then show the row's name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BounceStepTest : public testing::TestWithParam<Case> {};

TEST_P(BounceStepTest, FollowsTheRuleTickByTick) {
    const Case& c = GetParam();
    // Both steps outlive a case, so each row must set them, even to 0.
    StepX = c.stepX;
    StepY = c.stepY;
    std::int32_t left = c.left, top = c.top;
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
        const BouncePosition p = BounceStep(left, top, kSize, kSize, kFieldWidth, kFieldHeight);
        const Tick& want = c.ticks[i];
        EXPECT_EQ(p.Left, want.Left) << "tick " << i;
        EXPECT_EQ(p.Top, want.Top) << "tick " << i;
        EXPECT_EQ(StepX, want.StepX) << "tick " << i;
        EXPECT_EQ(StepY, want.StepY) << "tick " << i;
        // Only the position is fed back; the step carries over in StepX and StepY.
        left = p.Left;
        top = p.Top;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BounceStepTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) {
                             // The description in CamelCase, cut to a readable length.
                             std::string name;
                             // Test names may hold only letters, digits and underscores: other
                             // characters are dropped and the next letter is raised, so row 0
                             // becomes "0_StartStateStandsStill".
                             bool upper = true;
                             for (const char* p = row.param.name; *p && name.size() < 40; ++p) {
                                 // isalnum and toupper are undefined for negative values, which a
                                 // plain char may have.
                                 const auto ch = static_cast<unsigned char>(*p);
                                 if (!std::isalnum(ch)) {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? static_cast<char>(std::toupper(ch)) : *p;
                                 upper = false;
                             }
                             // The index keeps names unique even if two descriptions agree once
                             // cut.
                             return std::to_string(row.index) + "_" + name;
                         });

// The wrapping helpers against 64-bit arithmetic reduced modulo 2^32.
TEST(Wrapping, AgreesWithWideArithmeticReduced) {
    const std::int32_t values[] = {INT_MIN, INT_MIN + 1, -65, -1, 0, 1, 705, INT_MAX - 1, INT_MAX};
    for (std::int32_t a : values) {
        // Widened before negating, as -INT_MIN does not fit in 32 bits; the helper must give
        // INT_MIN back.
        EXPECT_EQ(std::int64_t{WrappingNegate(a)}, a == INT_MIN ? INT_MIN : -std::int64_t{a});
        for (std::int32_t b : values) {
            const std::int64_t sum = std::int64_t{a} + b;
            // Two 32-bit values sum to between -2^32 and 2^32 - 2, so one correction by 2^32 is
            // enough: INT_MAX + 1 is 2^31, less 2^32 gives INT_MIN.
            const std::int64_t want = sum > INT_MAX   ? sum - (std::int64_t{1} << 32)
                                      : sum < INT_MIN ? sum + (std::int64_t{1} << 32)
                                                      : sum;
            EXPECT_EQ(WrappingAdd(a, b), want) << a << " + " << b;
            EXPECT_EQ(Wrap32(sum), want) << a << " + " << b;
        }
    }
    EXPECT_EQ(WrappingNegate(std::int64_t{INT64_MIN}), INT64_MIN);
    EXPECT_EQ(WrappingNegate(std::int64_t{5}), -5);
    // Further out than any sum above: 2^40 is a whole multiple of 2^32 and leaves 0.
    EXPECT_EQ(Wrap32(std::int64_t{1} << 40), 0);
    EXPECT_EQ(Wrap32(-(std::int64_t{1} << 32) - 7), -7);
}

// Any int32 inputs at all, the extremes combined, against the rule computed in
// 64 bits and reduced. The sanitizer build also fails on any signed overflow.
TEST(BounceStep, ExtremeInputsWrapAsTwosComplement) {
    // Four nested loops over nine values give 6561 combinations. Both axes get the same inputs, so
    // one expected step and position serve for the two.
    const std::int32_t values[] = {INT_MIN, INT_MIN + 1, -65, -1, 0, 1, 705, INT_MAX - 1, INT_MAX};
    for (std::int32_t pos : values)
        for (std::int32_t size : values)
            for (std::int32_t field : values)
                for (std::int32_t step : values) {
                    // Set again for every combination, because the call before may have negated
                    // them.
                    StepX = step;
                    StepY = step;
                    // The far-edge sum is wrapped before it is compared: INT_MAX + 1 counts as
                    // INT_MIN and reaches only a field of INT_MIN.
                    const bool turns = pos <= 0 || Wrap32(std::int64_t{pos} + size) >= field;
                    const std::int32_t wantStep = turns ? Wrap32(-std::int64_t{step}) : step;
                    const std::int32_t wantPos = Wrap32(std::int64_t{pos} + wantStep);
                    const BouncePosition p = BounceStep(pos, pos, size, size, field, field);
                    ASSERT_EQ(p.Left, wantPos);
                    ASSERT_EQ(p.Top, wantPos);
                    ASSERT_EQ(StepX, wantStep);
                    ASSERT_EQ(StepY, wantStep);
                }
}

}  // namespace
