// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The rule that keeps a new window on the screen: unmoved where it fits, moved
// as little as needed where it does not; where too large, its right edge (the
// close button) and its top edge (the title bar) on the screen.
#include "platform/host/placement.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <climits>
#include <ostream>

namespace {

struct Case {
    const char* what;
    QPoint topLeft;
    QSize size;
    QRect area;
    QPoint expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class FitIntoTest : public testing::TestWithParam<Case> {};

TEST_P(FitIntoTest, MovesOnlyAsFarAsNeeded) {
    const Case& c = GetParam();
    EXPECT_EQ(platform::host::FitInto(c.topLeft, c.size, c.area), c.expected) << c.what;
}

const QRect kScreen(0, 0, 1280, 1024);

INSTANTIATE_TEST_SUITE_P(
    Table, FitIntoTest,
    testing::Values(
        Case{"fits: stays", QPoint(292, 173), QSize(732, 479), kScreen, QPoint(292, 173)},
        Case{"touches the far edges: stays", QPoint(548, 545), QSize(732, 479), kScreen,
             QPoint(548, 545)},
        Case{"past the right and bottom", QPoint(292, 173), QSize(732, 479), QRect(0, 0, 800, 600),
             QPoint(68, 121)},
        Case{"past the left and top", QPoint(-50, -10), QSize(732, 479), kScreen, QPoint(0, 0)},
        Case{"one axis only", QPoint(292, 900), QSize(732, 479), kScreen, QPoint(292, 545)},
        Case{"wider and taller than the area", QPoint(292, 173), QSize(732, 479),
             QRect(0, 0, 700, 400), QPoint(-32, 0)},
        Case{"wider only, on a second screen", QPoint(0, 100), QSize(1464, 958),
             QRect(1280, 0, 1280, 1024), QPoint(1096, 66)},
        Case{"area not at the origin (a panel on top, a second screen)", QPoint(292, 173),
             QSize(732, 479), QRect(1280, 30, 800, 570), QPoint(1280, 121)},
        Case{"far away, larger than the area", QPoint(INT_MAX - 10, INT_MIN), QSize(5000, 5000),
             kScreen, QPoint(-3720, 0)},
        Case{"far away, small", QPoint(INT_MAX - 10, INT_MIN), QSize(10, 10), kScreen,
             QPoint(1270, 0)}));

}  // namespace
