// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The frame the program draws where a Wayland compositor draws none, as a user
// works it with the mouse: each title-bar button does its one thing, a double
// click on the title maximises and restores, the client sits inside the frame's
// margins and follows a resize, and closing it is closing the last window.
#include "platform/drawn_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <ostream>

#include "tests/test_support.h"

namespace {

using platform::DrawnFrame;

// A frame at the main window's outer size, around a client of its own.
struct Framed {
    Framed() : client(new QWidget), frame(client) {
        frame.setWindowTitle(QStringLiteral("Тиволан"));
        frame.resize(732, 479);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    void click(QStyle::SubControl Part) {
        const QRect place = frame.TitleBarPart(Part);
        ASSERT_FALSE(place.isEmpty()) << "the title bar shows no part " << Part;
        QWidget* bar = frame.childAt(place.center());
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->mapFrom(&frame, place.center()));
    }
    QWidget* client;
    DrawnFrame frame;
};

TEST(DrawnFrame, HoldsTheClientInsideItsMarginsThroughAResize) {
    Framed f;
    const platform::host::FrameMargins m = f.frame.Margins();
    EXPECT_GE(m.Top, m.Left + 16) << "a title bar's height above the client";
    EXPECT_GT(m.Left, 1) << "a border wide enough to take hold of";
    for (const QSize size : {QSize(732, 479), QSize(900, 600), QSize(300, 200)}) {
        f.frame.resize(size);
        EXPECT_EQ(f.client->geometry(), QRect(m.Left, m.Top, size.width() - m.Left - m.Right,
                                              size.height() - m.Top - m.Bottom))
            << size.width() << " x " << size.height();
    }
    // The title bar spans the client's width, above it, and holds the title.
    const QRect title = f.frame.TitleBarPart(QStyle::SC_TitleBarLabel);
    EXPECT_GE(title.left(), m.Left);
    EXPECT_LE(title.bottom(), m.Top);
    EXPECT_GT(title.width(), 100);
}

struct ButtonCase {
    const char* what;
    QStyle::SubControl button;
    std::function<bool(const QWidget&)> done;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.what; }

class DrawnFrameButtons : public testing::TestWithParam<ButtonCase> {};

TEST_P(DrawnFrameButtons, EachDoesItsOneThing) {
    const ButtonCase& c = GetParam();
    Framed f;
    f.click(c.button);
    EXPECT_TRUE(test_support::waitFor([&] { return c.done(f.frame); }, 2000))
        << c.what << ": window state " << int(f.frame.windowState()) << ", visible "
        << f.frame.isVisible();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawnFrameButtons,
    testing::Values(ButtonCase{"minimise", QStyle::SC_TitleBarMinButton,
                               [](const QWidget& w) { return w.isMinimized() && w.isVisible(); }},
                    ButtonCase{"maximise", QStyle::SC_TitleBarMaxButton,
                               [](const QWidget& w) { return w.isMaximized() && w.isVisible(); }},
                    ButtonCase{"close", QStyle::SC_TitleBarCloseButton,
                               [](const QWidget& w) { return !w.isVisible(); }}));

TEST(DrawnFrame, MaximisedItsButtonRestoresAndSoDoesADoubleClick) {
    Framed f;
    f.click(QStyle::SC_TitleBarMaxButton);
    ASSERT_TRUE(test_support::waitFor([&] { return f.frame.isMaximized(); }, 2000));
    // Maximised, the bar shows the restore button in the maximise button's place.
    EXPECT_TRUE(f.frame.TitleBarPart(QStyle::SC_TitleBarMaxButton).isEmpty());
    f.click(QStyle::SC_TitleBarNormalButton);
    ASSERT_TRUE(test_support::waitFor([&] { return !f.frame.isMaximized(); }, 2000));

    const QRect title = f.frame.TitleBarPart(QStyle::SC_TitleBarLabel);
    QWidget* bar = f.frame.childAt(title.center());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->mapFrom(&f.frame, title.center()));
    EXPECT_TRUE(test_support::waitFor([&] { return f.frame.isMaximized(); }, 2000));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->mapFrom(&f.frame, title.center()));
    EXPECT_TRUE(test_support::waitFor([&] { return !f.frame.isMaximized(); }, 2000));
}

TEST(DrawnFrame, AButtonLeftBeforeReleaseDoesNothing) {
    Framed f;
    const QRect close = f.frame.TitleBarPart(QStyle::SC_TitleBarCloseButton);
    const QRect title = f.frame.TitleBarPart(QStyle::SC_TitleBarLabel);
    QWidget* bar = f.frame.childAt(close.center());
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->mapFrom(&f.frame, close.center()));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFrom(&f.frame, title.center()));
    // A close would be posted: the loop runs through what is posted.
    test_support::letTimersRun(5, 5);
    EXPECT_TRUE(f.frame.isVisible());
}

TEST(DrawnFrame, ClosingItEndsTheEventLoopWithCodeZero) {
    Framed f;
    ASSERT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    QTimer::singleShot(0, &f.frame, [&] { f.click(QStyle::SC_TitleBarCloseButton); });
    // Should the close not end the loop, this does, with another code.
    QTimer::singleShot(5000, &f.frame, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
