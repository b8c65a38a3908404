// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The frame the program draws where a Wayland compositor draws none, as a user
// works it with the mouse: each title-bar button does its one thing, a double
// click on the title maximises and restores, the client sits inside the frame's
// margins and follows a resize, and closing it is closing the last window;
// the border resizes by one edge per side at any size, its resize cursor stays
// on it, and the window menu opens from the title bar and from Alt+Space.
#include "platform/drawn_decoration.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <ostream>

#include "tests/test_support.h"

namespace {

using platform::DrawnDecoration;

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
    DrawnDecoration frame;
};

TEST(DrawnDecoration, HoldsTheClientInsideItsMarginsThroughAResize) {
    Framed f;
    const platform::host::DecorationMargins m = f.frame.Margins();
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

class DrawnDecorationButtons : public testing::TestWithParam<ButtonCase> {};

TEST_P(DrawnDecorationButtons, EachDoesItsOneThing) {
    const ButtonCase& c = GetParam();
    Framed f;
    f.click(c.button);
    EXPECT_TRUE(test_support::waitFor([&] { return c.done(f.frame); }, 2000))
        << c.what << ": window state " << int(f.frame.windowState()) << ", visible "
        << f.frame.isVisible();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawnDecorationButtons,
    testing::Values(ButtonCase{"minimise", QStyle::SC_TitleBarMinButton,
                               [](const QWidget& w) { return w.isMinimized() && w.isVisible(); }},
                    ButtonCase{"maximise", QStyle::SC_TitleBarMaxButton,
                               [](const QWidget& w) { return w.isMaximized() && w.isVisible(); }},
                    ButtonCase{"close", QStyle::SC_TitleBarCloseButton,
                               [](const QWidget& w) { return !w.isVisible(); }}));

TEST(DrawnDecoration, MaximisedItsButtonRestoresAndSoDoesADoubleClick) {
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

TEST(DrawnDecoration, AButtonLeftBeforeReleaseDoesNothing) {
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

TEST(DrawnDecoration, TheBorderResizesByOneEdgePerSideAtAnySize) {
    // At the window's size: the sides, the corners a corner's width along
    // them, and nothing inside.
    const QSize size(732, 479);
    struct Case {
        QPoint at;
        Qt::Edges edges;
    };
    for (const Case& c :
         {Case{{0, 200}, Qt::LeftEdge}, Case{{731, 200}, Qt::RightEdge},
          Case{{300, 0}, Qt::TopEdge}, Case{{300, 478}, Qt::BottomEdge},
          Case{{0, 0}, Qt::LeftEdge | Qt::TopEdge}, Case{{10, 0}, Qt::LeftEdge | Qt::TopEdge},
          Case{{0, 10}, Qt::LeftEdge | Qt::TopEdge},
          Case{{725, 478}, Qt::RightEdge | Qt::BottomEdge},
          Case{{731, 3}, Qt::RightEdge | Qt::TopEdge},
          Case{{2, 470}, Qt::LeftEdge | Qt::BottomEdge}, Case{{300, 200}, {}}, Case{{4, 4}, {}}})
        EXPECT_EQ(DrawnDecoration::EdgesAt(size, c.at), c.edges) << c.at.x() << ", " << c.at.y();
    // However small the frame, never both sides of an axis, and every point
    // on the border takes hold of at least one edge.
    for (const QSize small : {QSize(1, 1), QSize(3, 3), QSize(7, 5), QSize(8, 8), QSize(20, 12),
                              QSize(31, 40), QSize(2, 300)})
        for (int x = 0; x < small.width(); ++x)
            for (int y = 0; y < small.height(); ++y) {
                const Qt::Edges e = DrawnDecoration::EdgesAt(small, {x, y});
                EXPECT_FALSE(e.testFlag(Qt::LeftEdge) && e.testFlag(Qt::RightEdge))
                    << small.width() << " x " << small.height() << " at " << x << ", " << y;
                EXPECT_FALSE(e.testFlag(Qt::TopEdge) && e.testFlag(Qt::BottomEdge))
                    << small.width() << " x " << small.height() << " at " << x << ", " << y;
                const bool onBorder =
                    x < 4 || y < 4 || x >= small.width() - 4 || y >= small.height() - 4;
                EXPECT_EQ(bool(e), onBorder)
                    << small.width() << " x " << small.height() << " at " << x << ", " << y;
            }
}

TEST(DrawnDecoration, TheResizeCursorStaysOnTheBorder) {
    Framed f;
    QWidget* bar = f.frame.childAt(f.frame.TitleBarPart(QStyle::SC_TitleBarLabel).center());
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* border;
        QPoint on;
        Qt::CursorShape shape;
    };
    for (const Case& c :
         {Case{"left", {1, 200}, Qt::SizeHorCursor}, Case{"top", {300, 1}, Qt::SizeVerCursor},
          Case{"top left", {1, 1}, Qt::SizeFDiagCursor}}) {
        QTest::mouseMove(&f.frame, c.on);
        ASSERT_TRUE(
            test_support::waitFor([&] { return f.frame.cursor().shape() == c.shape; }, 2000))
            << c.border << ": the border shows cursor " << f.frame.cursor().shape();
        for (QWidget* inside : {bar, f.client}) {
            QTest::mouseMove(&f.frame, c.on);
            QTest::mouseMove(inside, inside->rect().center());
            EXPECT_TRUE(test_support::waitFor(
                [&] { return inside->cursor().shape() == Qt::ArrowCursor; }, 2000))
                << "from the " << c.border << " border into the "
                << (inside == bar ? "title bar" : "client") << ": cursor "
                << inside->cursor().shape();
        }
    }
}

// The texts of the window menu's entries, without their accelerators' marks.
QStringList entries(const QMenu* Menu) {
    QStringList texts;
    for (const QAction* action : Menu->actions())
        if (!action->isSeparator()) texts << action->text().remove('&');
    return texts;
}

QMenu* openMenu() {
    QMenu* menu = nullptr;
    test_support::waitFor(
        [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        },
        2000);
    return menu;
}

TEST(DrawnDecoration, ARightClickOnTheTitleBarAndAltSpaceOpenTheWindowMenu) {
    Framed f;
    const QRect title = f.frame.TitleBarPart(QStyle::SC_TitleBarLabel);
    QWidget* bar = f.frame.childAt(title.center());
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->mapFrom(&f.frame, title.center()));
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr) << "a right click on the title opened no menu";
    EXPECT_EQ(entries(menu),
              (QStringList{"Restore", "Move", "Size", "Minimize", "Maximize", "Close"}));
    // A window in its normal state has nothing to restore.
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    QAction* maximise = menu->actions().at(4);
    EXPECT_TRUE(maximise->isEnabled());
    maximise->trigger();
    ASSERT_TRUE(test_support::waitFor([&] { return f.frame.isMaximized(); }, 2000));
    menu->close();
    ASSERT_TRUE(test_support::waitFor([] { return !QApplication::activePopupWidget(); }, 2000));

    // Alt+Space, with the focus in the client: maximised, Restore applies and
    // Maximise, Move and Size do not.
    f.frame.activateWindow();
    QTest::keyClick(f.client, Qt::Key_Space, Qt::AltModifier);
    menu = openMenu();
    ASSERT_NE(menu, nullptr) << "Alt+Space opened no menu";
    const QList<QAction*> actions = menu->actions();
    EXPECT_TRUE(actions.at(0)->isEnabled());
    EXPECT_FALSE(actions.at(1)->isEnabled());
    EXPECT_FALSE(actions.at(2)->isEnabled());
    EXPECT_FALSE(actions.at(4)->isEnabled());
    actions.back()->trigger();
    EXPECT_TRUE(test_support::waitFor([&] { return !f.frame.isVisible(); }, 2000))
        << "Close in the menu did not close the window";
}

TEST(DrawnDecoration, TheWindowMenuSpeaksTheUsersLanguage) {
    QTranslator russian;
    if (!russian.load(QLocale(QLocale::Russian), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "Qt's Russian translations are not installed (qt6-translations-l10n)";
    QCoreApplication::installTranslator(&russian);
    Framed f;
    QMenu* menu = f.frame.ShowWindowMenu(f.frame.mapToGlobal(QPoint(20, 20)));
    const QStringList texts = entries(menu);
    QCoreApplication::removeTranslator(&russian);
    menu->close();
    ASSERT_EQ(texts.size(), 6);
    for (const QString& text : texts)
        EXPECT_TRUE(std::any_of(text.begin(), text.end(),
                                [](QChar c) { return c.script() == QChar::Script_Cyrillic; }))
            << "not in Russian: " << text.toStdString();
}

TEST(DrawnDecoration, ClosingItEndsTheEventLoopWithCodeZero) {
    Framed f;
    ASSERT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    QTimer::singleShot(0, &f.frame, [&] { f.click(QStyle::SC_TitleBarCloseButton); });
    // Should the close not end the loop, this does, with another code.
    QTimer::singleShot(5000, &f.frame, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
