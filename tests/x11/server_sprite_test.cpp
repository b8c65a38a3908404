// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The shape's frames drawn by the X server, on a real X server: what is on the
// screen is what Qt's own painting gives, pixel for pixel, at every place in a
// table (inside the field, on the bevel, cut by the field's edge), after a new
// colour, an exposure, minimising and restoring, a move, and a widget laid
// over the field; and the server draws where it should. Run by
// server_sprite_test.sh at scales 1, 1.5 and 2, and on a 16-bit screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/form1_fixture.h"
#include "tests/probes.h"
#include "tests/test_support.h"

namespace {

class ServerSprite : public Form1Fixture {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        Form1Fixture::SetUp();
        // The timer is left out: the test moves the shape itself.
        form->Timer1->SetEnabled(false);
        show();
        ASSERT_TRUE(test_support::WaitForFramesDone());
    }

    // The window's pixels as the X server has them.
    QImage onScreen() const {
        QWidget* window = form->Widget();
        return window->screen()
            ->grabWindow(window->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The window's pixels once Qt has painted the field itself.
    QImage paintedByQt() const {
        form->Panel1->Widget()->repaint();
        return onScreen();
    }

    // Waits (up to 2 s) for Qt to paint the field: after an exposure, the
    // places the server drew over are painted anew. False if it never did.
    bool waitForFieldPaint(const std::function<void()>& Cause) {
        struct Count final : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* Event) override {
                if (Event->type() == QEvent::Paint) ++paints;
                return false;
            }
        } count;
        form->Panel1->Widget()->installEventFilter(&count);
        Cause();
        const bool painted = test_support::waitFor([&count] { return count.paints > 0; }, 2000);
        form->Panel1->Widget()->removeEventFilter(&count);
        test_support::spin(20);
        return painted;
    }

    void moveShape(int Left, int Top) {
        form->Shape1->SetBounds(Left, Top, 65, 65);
        ASSERT_TRUE(test_support::WaitForFramesDone());
    }

    static double scale() {
        const char* factor = std::getenv("QT_SCALE_FACTOR");
        return factor ? std::atof(factor) : 1.0;
    }

    // How the screen differs from Qt's painting: the screen is taken first,
    // then Qt paints the field.
    std::string differencesFromQt() const {
        const QImage shown = onScreen();
        return differences(shown, paintedByQt());
    }

    // The pixels that differ, with the first of them named.
    static std::string differences(const QImage& A, const QImage& B) {
        if (A.size() != B.size()) return "sizes differ";
        int count = 0;
        std::string first;
        for (int y = 0; y < A.height(); ++y) {
            for (int x = 0; x < A.width(); ++x) {
                if (A.pixel(x, y) == B.pixel(x, y)) continue;
                if (!count++) first = " first at " + std::to_string(x) + "," + std::to_string(y);
            }
        }
        return count ? std::to_string(count) + " pixels" + first : "";
    }
};

// Places of the 65 x 65 circle in the 705 x 385 field: well inside (the
// server draws there where the place is whole device pixels), on the bevel,
// and cut by each edge (Qt paints those).
struct Place {
    int left, top;
    bool inside;
};
const Place kPlaces[] = {
    {256, 288, true},  {10, 10, true},    {3, 100, true},   {636, 317, true},
    {101, 57, true},   {0, 100, false},   {-20, 40, false}, {680, 100, false},
    {300, 350, false}, {300, -30, false}, {2, 2, true},     {1, 1, false},
};

TEST_F(ServerSprite, EveryPlaceShowsWhatQtPaints) {
    const double s = scale();
    for (const Place& place : kPlaces) {
        const std::uint64_t before = platform::TestProbe::ServerFrames(*form->Panel1);
        moveShape(place.left, place.top);
        const QImage shown = onScreen();
        // The server draws at whole device pixels: every place at scale 1 and
        // 2, even ones at 1.5 (the field stands at 8, 8).
        const bool whole =
            std::abs(std::round((8 + place.left) * s) - (8 + place.left) * s) < 1e-9 &&
            std::abs(std::round((8 + place.top) * s) - (8 + place.top) * s) < 1e-9;
        const std::uint64_t drawn = platform::TestProbe::ServerFrames(*form->Panel1) - before;
        // A place is drawn by the server when both it and the one before are
        // inside; the table goes inside -> inside often enough.
        if (!place.inside || !whole) {
            EXPECT_EQ(drawn, 0u) << place.left << "," << place.top;
        }
        EXPECT_EQ(differences(shown, paintedByQt()), "") << place.left << "," << place.top;
    }
}

TEST_F(ServerSprite, IsUsedInsideTheField) {
    // A run of moves inside the field, each two device pixels at any scale;
    // on a server whose pixels are not Qt's (16 bits deep), Qt paints them.
    const bool usable = !std::getenv("SERVER_SPRITE_UNUSABLE");
    const std::uint64_t before = platform::TestProbe::ServerFrames(*form->Panel1);
    for (int i = 0; i < 10; ++i) moveShape(100 + 2 * i, 100 + 2 * i);
    EXPECT_EQ(platform::TestProbe::ServerFrames(*form->Panel1) - before, usable ? 10u : 0u);
    EXPECT_EQ(differencesFromQt(), "");
}

// A widget laid over the field, even one that paints no background of its
// own (a label), keeps the server from drawing where it stands: what shows
// there is Qt's painting, the label's text over the circle. Clear of it, the
// server draws again.
TEST_F(ServerSprite, AWidgetOverTheFieldIsNotDrawnOver) {
    const bool usable = !std::getenv("SERVER_SPRITE_UNUSABLE");
    QLabel label(QStringLiteral("Над полем"), form->Widget());
    const QPoint field = form->Panel1->Widget()->mapTo(form->Widget(), QPoint(0, 0));
    label.setGeometry(field.x() + 110, field.y() + 110, 120, 40);
    label.show();
    label.raise();
    ASSERT_TRUE(test_support::WaitForFramesDone());
    moveShape(100, 100);
    const std::uint64_t under = platform::TestProbe::ServerFrames(*form->Panel1);
    for (int i = 1; i <= 4; ++i) moveShape(100 + 2 * i, 100 + 2 * i);
    EXPECT_EQ(platform::TestProbe::ServerFrames(*form->Panel1) - under, 0u);
    EXPECT_EQ(differencesFromQt(), "");
    moveShape(400, 250);
    const std::uint64_t clear = platform::TestProbe::ServerFrames(*form->Panel1);
    for (int i = 1; i <= 4; ++i) moveShape(400 + 2 * i, 250);
    EXPECT_EQ(platform::TestProbe::ServerFrames(*form->Panel1) - clear, usable ? 4u : 0u);
    EXPECT_EQ(differencesFromQt(), "");
}

// Once the server draws the frames, it does so by what it worked out of Qt's
// widgets at the first of them. Whatever changes that after (a widget shown
// raised or moved over the field, the field moved alone or with its parent,
// the field's colour changed in the palette, the shape resized), the screen
// still shows what Qt paints, and the server draws no
// frame under a widget over the field.
TEST_F(ServerSprite, ChangesAfterTheFramesBeganShowWhatQtPaints) {
    const bool usable = !std::getenv("SERVER_SPRITE_UNUSABLE");
    std::unique_ptr<QLabel> label;
    std::unique_ptr<platform::TPanel> outer;  // a parent for the field, made by one case
    // A label over the place the moves below go through, 100..140 in the field.
    const auto overTheMoves = [this, &label] {
        label = std::make_unique<QLabel>(QStringLiteral("Над полем"), form->Widget());
        const QPoint field = form->Panel1->Widget()->mapTo(form->Widget(), QPoint(0, 0));
        label->setGeometry(field.x() + 110, field.y() + 110, 120, 40);
    };
    struct Case {
        const char* name;
        std::function<void()> before;  // made while the server is not drawing yet
        std::function<void()> change;  // made once it has drawn frames
        bool covered;                  // a widget stands over the moves after the change
    };
    const Case cases[] = {
        {"a label made over the field", nullptr,
         [&] {
             overTheMoves();
             label->show();
         },
         true},
        {"a hidden label over the field shown",
         [&] {
             // Shown once, so that showing it again is all that changes.
             overTheMoves();
             label->show();
             test_support::spin(20);
             label->hide();
         },
         [&] { label->show(); }, true},
        {"a label under the field raised",
         [&] {
             overTheMoves();
             label->show();
             label->lower();
         },
         [&] { label->raise(); }, true},
        {"a label beside the field moved over it",
         [&] {
             overTheMoves();
             label->move(label->x(), label->y() + 300);
             label->show();
         },
         [&] { label->move(label->x(), label->y() - 300); }, true},
        {"the palette's colour of the field changed",
         [this] { form->Panel1->SetColor(platform::clBtnFace); },
         [this] {
             QWidget* field = form->Panel1->Widget();
             QPalette palette = field->palette();
             palette.setColor(QPalette::Button, QColor(200, 0, 0));
             field->setPalette(palette);
         },
         false},
        {"the shape resized", nullptr,
         [this] { form->Shape1->SetBounds(form->Shape1->Left(), form->Shape1->Top(), 41, 41); },
         false},
        {"the window's native window made anew", nullptr,
         [this] {
             QWindow* window = form->Widget()->windowHandle();
             const WId before = window->winId();
             window->destroy();
             window->setVisible(true);
             ASSERT_TRUE(test_support::waitFor([window] { return window->isExposed(); }, 2000));
             ASSERT_NE(window->winId(), before);
         },
         false},
        {"the field moved", nullptr,
         [this] {
             platform::TPanel* panel = form->Panel1;
             panel->SetBounds(panel->Left() + 10, panel->Top() + 6, panel->Width(),
                              panel->Height());
         },
         false},
        {"the field moved with its parent",
         [&] {
             // The field on a panel of its own, in the field's place.
             platform::TPanel* field = form->Panel1;
             outer = std::make_unique<platform::TPanel>(form);
             outer->SetParent(form);
             outer->SetBounds(field->Left(), field->Top(), field->Width(), field->Height());
             field->SetParent(outer.get());
             field->SetBounds(0, 0, field->Width(), field->Height());
         },
         [&] {
             outer->SetBounds(outer->Left() + 10, outer->Top() + 6, outer->Width(),
                              outer->Height());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) c.before();
        ASSERT_TRUE(test_support::WaitForFramesDone());
        // The server draws these, by what it has worked out.
        const int size = form->Shape1->Width();
        moveShape(300, 200);
        const std::uint64_t begun = platform::TestProbe::ServerFrames(*form->Panel1);
        for (int i = 1; i <= 4; ++i) {
            form->Shape1->SetBounds(300 + 2 * i, 200, size, size);
            ASSERT_TRUE(test_support::WaitForFramesDone());
        }
        EXPECT_EQ(platform::TestProbe::ServerFrames(*form->Panel1) - begun, usable ? 4u : 0u);
        c.change();
        ASSERT_TRUE(test_support::WaitForFramesDone());
        const int after = form->Shape1->Width();
        form->Shape1->SetBounds(100, 100, after, after);
        ASSERT_TRUE(test_support::WaitForFramesDone());
        const std::uint64_t changed = platform::TestProbe::ServerFrames(*form->Panel1);
        for (int i = 1; i <= 4; ++i) {
            form->Shape1->SetBounds(100 + 2 * i, 100 + 2 * i, after, after);
            ASSERT_TRUE(test_support::WaitForFramesDone());
        }
        if (c.covered || !usable) {
            EXPECT_EQ(platform::TestProbe::ServerFrames(*form->Panel1) - changed, 0u);
        } else {
            EXPECT_EQ(platform::TestProbe::ServerFrames(*form->Panel1) - changed, 4u);
        }
        EXPECT_EQ(differencesFromQt(), "");
        label.reset();
        ASSERT_TRUE(test_support::WaitForFramesDone());
    }
    // The field back on the form before its parent goes.
    if (outer) form->Panel1->SetParent(form);
}

// Each new colour reaches the server, however many images the process has
// made between two (the composed image was once known by a key that repeated
// every 256 images).
TEST_F(ServerSprite, EveryNewColourReachesTheScreen) {
    // Colours every screen depth shows exactly.
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255)};
    QWidget* window = form->Widget();
    for (int i = 0; i < 300; ++i) {
        const QColor colour = colours[i % 2];
        form->Shape1->SetBrushColor(platform::RGBColor(static_cast<std::uint8_t>(colour.red()),
                                                       static_cast<std::uint8_t>(colour.green()),
                                                       static_cast<std::uint8_t>(colour.blue())));
        const int left = 100 + 2 * (i % 50);
        moveShape(left, 100);
        const QPoint centre = form->Panel1->Widget()->mapTo(window, QPoint(left + 32, 132));
        // Qt's grab takes logical pixels, as the mapping gives them.
        const QImage pixel =
            window->screen()->grabWindow(window->winId(), centre.x(), centre.y(), 1, 1).toImage();
        ASSERT_EQ(pixel.pixelColor(0, 0).rgb(), colour.rgb()) << "at change " << i;
    }
}

TEST_F(ServerSprite, NewColoursAreDrawnToo) {
    moveShape(120, 120);
    form->Shape1->SetBrushColor(platform::RGBColor(200, 0, 0));
    ASSERT_TRUE(test_support::WaitForFramesDone());
    moveShape(124, 120);
    form->Shape1->SetPenColor(platform::RGBColor(255, 255, 0));
    form->Shape1->SetPenWidth(3);
    ASSERT_TRUE(test_support::WaitForFramesDone());
    form->Panel1->SetColor(platform::RGBColor(0, 255, 0));
    ASSERT_TRUE(test_support::WaitForFramesDone());
    moveShape(130, 124);
    test_support::spin(50);
    EXPECT_EQ(differencesFromQt(), "");
}

// Qt's copy of the window still has the circle where Qt last painted it: an
// exposure must not bring that back.
TEST_F(ServerSprite, AnExposureShowsNoOldCircle) {
    for (int i = 0; i < 20; ++i) moveShape(100 + 10 * i, 120);
    QWidget cover(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    const QPoint at = form->Panel1->Widget()->mapToGlobal(QPoint(50, 50));
    cover.setGeometry(at.x(), at.y(), 500, 250);
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    // The field is exposed again. Where the server drew, it must be painted
    // before Qt shows it; elsewhere Qt's copy is right as it is.
    const bool painted = waitForFieldPaint([&cover] { cover.hide(); });
    if (!std::getenv("SERVER_SPRITE_UNUSABLE")) {
        EXPECT_TRUE(painted);
    }
    const QImage shown = onScreen();
    EXPECT_EQ(differences(shown, paintedByQt()), "");
}

TEST_F(ServerSprite, MinimisedRestoredAndMovedShowsWhatQtPaints) {
    for (int i = 0; i < 20; ++i) moveShape(100 + 6 * i, 100 + 4 * i);
    QWidget* window = form->Widget();
    window->showMinimized();
    ASSERT_TRUE(
        test_support::waitFor([window] { return !window->windowHandle()->isExposed(); }, 2000));
    waitForFieldPaint([window] {
        window->showNormal();
        window->activateWindow();
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window manager may put the frame back on the screen a little after
    // Qt has painted the field (a slow build paints first): until then the
    // screen shows no window there. A picture left behind stays, and fails.
    test_support::waitFor([this] { return differencesFromQt().empty(); }, 3000);
    EXPECT_EQ(differencesFromQt(), "");
    for (int i = 0; i < 10; ++i) moveShape(300 - 6 * i, 200);
    form->SetBounds(form->Left() + 40, form->Top() + 30, form->Width(), form->Height());
    test_support::spin(200);
    for (int i = 0; i < 10; ++i) moveShape(240 + 4 * i, 200);
    EXPECT_EQ(differencesFromQt(), "");
}

}  // namespace
