// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The rule that keeps a new window on the screen: unmoved where it fits, moved
// as little as needed where it does not; where too large, its right edge (the
// close button) and its top edge (the title bar) on the screen.
#include "platform/host/display/placement.h"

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
    QRect screen = QRect();  // the area's own when not given
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class FitIntoTest : public testing::TestWithParam<Case> {};

TEST_P(FitIntoTest, MovesOnlyAsFarAsNeeded) {
    const Case& c = GetParam();
    const QRect screen = c.screen.isNull() ? c.area : c.screen;
    EXPECT_EQ(platform::host::FitInto(c.topLeft, c.size, c.area, screen), c.expected) << c.what;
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
             QPoint(1270, 0)},
        // A panel's strut leaves a work area smaller than the window on a
        // screen that holds it: on the screen, over the panel as little as can be.
        Case{"wider than the area left of a panel, not than the screen", QPoint(292, 173),
             QSize(732, 479), QRect(0, 0, 680, 600), QPoint(0, 121), QRect(0, 0, 800, 600)},
        Case{"wider than the area right of a panel", QPoint(292, 173), QSize(732, 479),
             QRect(120, 0, 680, 600), QPoint(68, 121), QRect(0, 0, 800, 600)},
        Case{"taller than the area under a top panel", QPoint(292, 173), QSize(732, 479),
             QRect(0, 160, 1024, 440), QPoint(292, 121), QRect(0, 0, 1024, 600)},
        Case{"at the left, wider than the area right of a panel", QPoint(-50, 0), QSize(732, 479),
             QRect(120, 0, 680, 600), QPoint(68, 0), QRect(0, 0, 800, 600)},
        Case{"wider than the screen and its area: ends at the area's end", QPoint(292, 173),
             QSize(732, 479), QRect(0, 0, 580, 600), QPoint(-152, 121), QRect(0, 0, 700, 600)}));

}  // namespace
