// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The descriptor reserve: held while there is room, lent to the windows when
// the process runs out, taken back afterwards, and kept at the lowest numbers.
#include "platform/host/process/descriptor_reserve.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "test_support.h"

namespace {

namespace d = platform::host::descriptors;

TEST(DescriptorReserveTest, LentWhenShortAndTakenBack) {
    d::HoldReserve();
    ASSERT_EQ(d::ReserveHeld(), d::kReserveSize);
    // Plain variables only inside the exhaustion: test macros would allocate.
    bool freeBefore = true, freeWhileLent = false;
    int heldWhileLent = -1, heldAfter = -1;
    {
        test_support::DescriptorExhaustion exhaustion;
        freeBefore = d::AreFree(1);
        {
            const d::LendToWindows lend;
            heldWhileLent = d::ReserveHeld();
            freeWhileLent = d::AreFree(d::kReserveSize);
        }
        heldAfter = d::ReserveHeld();
    }
    EXPECT_FALSE(freeBefore);
    EXPECT_EQ(heldWhileLent, 0);
    EXPECT_TRUE(freeWhileLent);
    // Back at the limit, the reserve never takes what the windows need.
    EXPECT_LT(heldAfter, d::kReserveSize);

    // Lent again, and the descriptors free once more before the loan ends:
    // its end takes the whole reserve back by itself.
    d::HoldReserve();
    {
        std::optional<test_support::DescriptorExhaustion> exhaustion;
        exhaustion.emplace();
        const d::LendToWindows lend;
        heldWhileLent = d::ReserveHeld();
        exhaustion.reset();
    }
    EXPECT_EQ(heldWhileLent, 0);
    EXPECT_EQ(d::ReserveHeld(), d::kReserveSize);
}

TEST(DescriptorReserveTest, NotLentWhileThereIsRoom) {
    d::HoldReserve();
    {
        const d::LendToWindows lend;
        EXPECT_EQ(d::ReserveHeld(), d::kReserveSize);
    }
    EXPECT_EQ(d::ReserveHeld(), d::kReserveSize);
}

TEST(DescriptorReserveTest, CompactMovesIntoALowerHole) {
    d::ReleaseReserve();
    const int hole = ::dup(0);
    ASSERT_GE(hole, 0);
    d::HoldReserve();
    ::close(hole);
    d::Compact();
    // The hole is taken by the reserve: the lowest free number is above it.
    const int next = ::dup(0);
    EXPECT_GT(next, hole);
    ::close(next);
}

}  // namespace
