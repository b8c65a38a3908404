// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A panel as it paints itself: its bevel (none, lowered, raised) in the
// style's light and dark, its fill in its colour, and the shapes on it drawn
// over the fill, cut at its edges.
#include "platform/panel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "platform/form.h"
#include "platform/invoke.h"
#include "platform/shape.h"
#include "test_support.h"

namespace {

using namespace platform;

class PanelTest : public testing::Test {
  protected:
    void SetUp() override {
        form = owner.CreateComponent<TForm>();
        form->SetBounds(0, 0, 300, 200);
        panel = form->CreateComponent<TPanel>();
        panel->SetParent(form);
        panel->SetBounds(10, 10, 120, 80);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    }

    // What the window shows of the panel: the screen's picture, not a fresh paint.
    QImage shown() const {
        const QRect at = panel->Widget()->geometry();
        return QGuiApplication::primaryScreen()
            ->grabWindow(form->Widget()->winId(), at.x(), at.y(), at.width(), at.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    TComponent owner{nullptr};
    TForm* form = nullptr;
    TPanel* panel = nullptr;
};

TEST_F(PanelTest, BevelAndFill) {
    const QPalette& palette = panel->Widget()->palette();
    const QRgb light = palette.color(QPalette::Light).rgb(),
               dark = palette.color(QPalette::Dark).rgb();
    ASSERT_NE(light, dark);
    struct Case {
        TBevelCut bevel;
        TColor fill;
        QRgb top, left, bottom, right;  // 0: the fill
    } cases[] = {
        {bvRaised, clAqua, light, light, dark, dark},
        {bvLowered, clAqua, dark, dark, light, light},
        {bvNone, clNavy, 0, 0, 0, 0},
        {bvRaised, clWhite, light, light, dark, dark},
    };
    for (const Case& c : cases) {
        panel->SetBevelOuter(c.bevel);
        panel->SetColor(c.fill);
        const QRgb fill = ToQColor(c.fill, palette).rgb();
        const auto want = [fill](QRgb edge) { return edge ? edge : fill; };
        // On the screen after the next paint.
        test_support::waitFor(
            [&] {
                const QImage now = shown();
                return now.pixel(60, 40) == fill && now.pixel(60, 0) == want(c.top);
            },
            2000);
        const QImage image = shown();
        const int w = image.width(), h = image.height();
        ASSERT_EQ(QSize(w, h), QSize(120, 80));
        struct Probe {
            int x, y;
            QRgb want;
            const char* what;
        } probes[] = {
            {60, 0, want(c.top), "top edge"},
            {0, 40, want(c.left), "left edge"},
            {60, h - 1, want(c.bottom), "bottom edge"},
            {w - 1, 40, want(c.right), "right edge"},
            {1, 1, fill, "inside the top-left corner"},
            {w - 2, h - 2, fill, "inside the far corner"},
            {60, 40, fill, "middle"},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(image.pixel(p.x, p.y), p.want)
                << p.what << ", bevel " << static_cast<int>(c.bevel);
    }
}

// A shape over the panel's edge is cut there: the bevel keeps its colour only
// where the shape is not, and nothing of the shape leaks past the edge.
TEST_F(PanelTest, ShapesAreDrawnOverTheFillAndCutAtTheEdges) {
    panel->SetBevelOuter(bvRaised);
    panel->SetColor(clAqua);
    auto* shape = form->CreateComponent<TShape>();
    shape->SetParent(panel);
    shape->SetShape(stRectangle);
    shape->SetBrushColor(clNavy);
    shape->SetPenWidth(0);
    shape->SetBounds(100, 60, 40, 40);  // 20 x 20 of it on the panel
    const QRgb navy = qRgb(0, 0, 128), aqua = qRgb(0, 255, 255);
    // It reaches the screen with the next frame.
    test_support::waitFor([&] { return shown().pixel(110, 70) == navy; }, 2000);
    const QImage image = shown();
    EXPECT_EQ(image.pixel(110, 70), navy) << "the shape over the fill";
    EXPECT_EQ(image.pixel(119, 79), navy) << "the shape over the bevel's far corner";
    EXPECT_EQ(image.pixel(99, 70), aqua) << "the fill beside the shape";
    EXPECT_EQ(image.size(), QSize(120, 80));
}

// With no frame clock (no application object has made one), a shape's move
// is painted by Qt's next update, its old place too.
TEST_F(PanelTest, WithoutAFrameClockAMoveIsPaintedByQt) {
    panel->SetColor(clAqua);
    auto* shape = form->CreateComponent<TShape>();
    shape->SetParent(panel);
    shape->SetShape(stRectangle);
    shape->SetBrushColor(clNavy);
    shape->SetPenWidth(0);
    shape->SetBounds(10, 10, 20, 20);
    const QRgb navy = qRgb(0, 0, 128), aqua = qRgb(0, 255, 255);
    ASSERT_TRUE(test_support::waitFor([&] { return shown().pixel(20, 20) == navy; }, 2000));
    host::FrameClock* clock = ProgramFrameClock();
    UseFrameClock(nullptr);
    shape->SetBounds(60, 40, 20, 20);
    const bool moved = test_support::waitFor(
        [&] {
            const QImage now = shown();
            return now.pixel(70, 50) == navy && now.pixel(20, 20) == aqua;
        },
        2000);
    UseFrameClock(clock);
    EXPECT_TRUE(moved) << "the new place navy and the old one aqua again";
}

}  // namespace
