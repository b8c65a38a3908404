// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The main window on Qt's offscreen platform: every control where the layout
// puts it, the field and the circle as painted, tab order, labels that fit,
// and the circle standing still while ticks arrive.
#include "window/form1.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <memory>

#include "form1_fixture.h"
#include "motion/bounce.h"
#include "platform/line_edit.h"
#include "probes.h"
#include "test_support.h"

using platform::TObject;

namespace {

// Checks the main window from three sides: the geometry and texts its widgets report, the pixels
// grabbed from the panel, and what ticks do to the circle. The fixture gives each test a new form,
// so a moved circle or a changed step cannot leak into the next one. StepX and StepY are shared
// with the tick handler, which reads them and may turn their sign. Ticks come either from direct
// calls to Timer1Timer, when exact positions matter, or from the live timer while waitFor runs.
// Tests that count frames let the first ones finish before taking a baseline.
class Form1Test : public Form1Fixture {
  protected:
    // Asks Qt for the rectangle, relative to the parent widget, so a control whose stored bounds
    // never reached its widget is caught.
    QRect geometryOf(const platform::TWinControl* c) const { return c->Widget()->geometry(); }
};

TEST_F(Form1Test, ComponentsInOrderWithTheirNames) {
    const char* names[] = {"Panel1", "Timer1",       "Button1",      "Button2",
                           "Shape1", "LabeledEdit1", "LabeledEdit2", "LabeledEdit3"};
    // Stops the test on another count, since the loop below indexes all eight.
    ASSERT_EQ(form->ComponentCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(form->Components(i)->Name(), names[i]);
    EXPECT_EQ(form->Caption(), "Тиволан");
    EXPECT_EQ(form->Widget()->windowTitle(), QString::fromUtf8("Тиволан"));
    EXPECT_EQ(form->Timer1->Interval(), 5u);
    EXPECT_TRUE(form->Timer1->Enabled());
    // The window has not been shown yet: the timer already runs from creation.
    EXPECT_TRUE(platform::TestProbe::Counting(*form->Timer1));
}

TEST_F(Form1Test, EveryControlStandsWhereTheLayoutPutsIt) {
    show();
    // No window manager here: the window itself has the outer bounds.
    EXPECT_EQ(form->Widget()->geometry(), QRect(292, 173, 732, 479));
    EXPECT_EQ(geometryOf(form->Panel1), QRect(8, 8, 705, 385));
    EXPECT_EQ(geometryOf(form->Button1), QRect(8, 416, 75, 25));
    EXPECT_EQ(geometryOf(form->Button2), QRect(96, 416, 75, 25));
    EXPECT_EQ(geometryOf(form->LabeledEdit1), QRect(224, 416, 97, 21));
    EXPECT_EQ(geometryOf(form->LabeledEdit2), QRect(336, 416, 97, 21));
    EXPECT_EQ(geometryOf(form->LabeledEdit3), QRect(448, 416, 97, 21));
    // The circle's place is relative to the panel, which stands at 8, 8: a Left of 256 is 264 in
    // the window.
    EXPECT_EQ(form->Shape1->Parent(), form->Panel1);
    EXPECT_EQ(form->Shape1->BoundsBox().Left, 256);
    EXPECT_EQ(form->Shape1->Top(), 288);
    EXPECT_EQ(form->Shape1->Width(), 65);
    EXPECT_EQ(form->Shape1->Height(), 65);

    // Each label shares its edit's left side. With a top of 400 and a height of 13 it ends at 413,
    // three pixels above the edit at 416.
    struct Expect {
        platform::TLabeledEdit* edit;
        const char* text;
        int left;
    } labels[] = {{form->LabeledEdit1, "Шаг по вертикали", 224},
                  {form->LabeledEdit2, "Шаг по горизонтали", 336},
                  {form->LabeledEdit3, "Шаг по времени", 448}};
    for (const auto& l : labels) {
        QLabel* label = l.edit->EditLabel().Widget();
        // The lines below go through this pointer, so a missing label must end the test here.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        EXPECT_EQ(label->geometry().left(), l.left) << l.text;
        EXPECT_EQ(label->geometry().top(), 400) << l.text;
        EXPECT_EQ(label->geometry().height(), 13) << l.text;
        // The buddy link and the accessible name tie the text to its edit, for mnemonics and for
        // assistive tools.
        EXPECT_EQ(label->buddy(), l.edit->Widget());
        EXPECT_EQ(l.edit->Widget()->accessibleName(), QString::fromUtf8(l.text));
        EXPECT_TRUE(l.edit->Text().empty());
    }
    // The cast is unchecked and holds only while a TButton's widget is a QPushButton.
    EXPECT_EQ(static_cast<QPushButton*>(form->Button1->Widget())->text(),
              QString::fromUtf8("Пуск"));
    EXPECT_EQ(static_cast<QPushButton*>(form->Button2->Widget())->text(),
              QString::fromUtf8("Стоп"));
}

TEST_F(Form1Test, LabelsFitTheirPlacesWithoutOverlap) {
    show();
    platform::TLabeledEdit* edits[] = {form->LabeledEdit1, form->LabeledEdit2, form->LabeledEdit3};
    for (int i = 0; i < 3; ++i) {
        QLabel* label = edits[i]->EditLabel().Widget();
        // Measured with the label's own font, so the result depends on the font in effect and not
        // just on the layout's numbers.
        const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
        const int textHeight = QFontMetrics(label->font()).height();
        EXPECT_LE(textWidth, label->width()) << label->text().toStdString();
        // One pixel of slack: a 13-pixel label accepts a font 14 pixels high.
        EXPECT_LE(textHeight, label->height() + 1) << label->text().toStdString();
        // Room to the next label, or to the window's edge for the last one.
        const int limit = i < 2 ? edits[i + 1]->Left() : form->Widget()->width();
        // The first text starts at 224 and the next edit at 336, so it must stay under 112 pixels.
        EXPECT_LT(label->x() + textWidth, limit) << label->text().toStdString();
    }
    // Qt returns -1 here for a font sized in points, so this also checks that the size was set in
    // pixels.
    EXPECT_EQ(form->Widget()->font().pixelSize(), 11);
}

// A size set once the window is shown is the window's size; the place too.
TEST_F(Form1Test, BoundsSetOnceShownAreApplied) {
    show();
    QWidget* window = form->Widget();
    const QSize before = window->size();
    // From 732x479 the window grows to 800x520, shrinks in both directions, then changes its width
    // alone.
    struct Case {
        int width, height;
    } cases[] = {{before.width() + 68, before.height() + 41}, {400, 300}, {before.width(), 300}};
    for (const Case& c : cases) {
        // The place moves on from the last one in every pass, so a position left over from the
        // pass before would show.
        form->SetBounds(form->Left() + 10, form->Top() + 5, c.width, c.height);
        EXPECT_TRUE(
            test_support::waitFor([&] { return window->size() == QSize(c.width, c.height); }, 2000))
            << c.width << "x" << c.height << ": " << window->width() << "x" << window->height();
        // Left and Top are the outer corner, hence the frame's geometry and not the client area's.
        EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(form->Left(), form->Top()));
    }
}

TEST_F(Form1Test, LeavesNoEditEditableLengthLimit) {
    // Past the 32,767 characters a line edit often stops at, set by the program.
    form->LabeledEdit1->SetText(std::u16string(100'000, u'7'));
    EXPECT_EQ(form->LabeledEdit1->Text().size(), 100'000u);
}

TEST_F(Form1Test, FieldAndCircleArePaintedAsLaidOut) {
    show();
    const QImage image = form->Panel1->Widget()->grab().toImage();
    // One image pixel per widget pixel: on a scaled screen the grab would be larger and the
    // coordinates below would miss.
    ASSERT_EQ(image.size(), QSize(705, 385));
    const QPalette palette = form->Panel1->Widget()->palette();
    const QColor light = palette.color(QPalette::Light), dark = palette.color(QPalette::Dark);
    // With equal colours the bevel probes could not tell a raised edge from a sunken one.
    ASSERT_NE(light, dark);
    const QColor aqua(0, 255, 255), navy(0, 0, 128), black(0, 0, 0);
    // The circle's box runs from 256 to 320 across and from 288 to 352 down, which puts the centre
    // at 256 + 32, 288 + 32. The panel's last pixels are 704 and 384.
    struct Probe {
        int x, y;
        QColor want;
        const char* what;
    } probes[] = {
        {300, 0, light, "top bevel"},           {0, 200, light, "left bevel"},
        {300, 384, dark, "bottom bevel"},       {704, 200, dark, "right bevel"},
        {1, 1, aqua, "fill inside the bevel"},  {703, 383, aqua, "fill at the far corner"},
        {288, 320, navy, "circle's centre"},    {288, 288, black, "circle's top outline"},
        {288, 352, black, "circle's bottom"},   {256, 320, black, "circle's left outline"},
        {320, 320, black, "circle's right"},    {257, 289, aqua, "box's top-left corner"},
        {319, 351, aqua, "box's bottom-right"}, {321, 320, aqua, "just right of the box"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(image.pixel(p.x, p.y), p.want.rgb())
            << p.what << " at " << p.x << "," << p.y << ": "
            << image.pixelColor(p.x, p.y).name().toStdString();
    EXPECT_EQ(form->Widget()->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Button));
}

// The circle is drawn from a cached image; it must be the very circle that
// drawing it in place gives: a 65-pixel disc, one-pixel black outline, aliased.
TEST_F(Form1Test, CircleMatchesOneDrawnInPlace) {
    show();
    QImage want(65, 65, QImage::Format_RGB32);
    // Filled with the field's colour, so the box's corners outside the circle are compared too.
    want.fill(QColor(0, 255, 255));
    {
        // The painter lives in its own block, so it has finished with the image before any pixel
        // is read.
        QPainter p(&want);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0, 0, 128));
        // A 64-pixel ellipse plus its one-pixel outline covers 65 pixels, 0 to 64.
        p.drawEllipse(QRectF(0, 0, 64, 64));
    }
    // The starting place, one well inside, one cut by the left edge and one cut by the top right
    // corner.
    for (QPoint at : {QPoint(256, 288), QPoint(100, 41), QPoint(-20, 300), QPoint(680, -30)}) {
        // A move is shown at the next frame; the place it already has, at once.
        const bool moves = form->Shape1->Left() != at.x() || form->Shape1->Top() != at.y();
        // Read before the move; taken after it, the count could already include the frame waited
        // for.
        const auto frames = platform::TestProbe::FrameCount(*form->Panel1);
        form->Shape1->SetBounds(at.x(), at.y(), 65, 65);
        if (moves) {
            // The first place is where the circle already stands, so no frame need come and
            // waiting for one could time out.
            ASSERT_TRUE(test_support::waitFor(
                [&] { return platform::TestProbe::FrameCount(*form->Panel1) != frames; }, 2000));
        }
        const QImage got = form->Panel1->Widget()->grab().toImage();
        int differ = 0;
        for (int y = 0; y < 65; ++y)
            for (int x = 0; x < 65; ++x) {
                // Maps a pixel of the reference to the panel: at -20, 300 the columns x = 0 to 20
                // fall outside and are skipped. The skip also keeps the reads within the grabbed
                // image.
                const QPoint p(at.x() + x, at.y() + y);
                // Inside the bevel only; the bevel itself is not the circle's.
                if (p.x() < 1 || p.y() < 1 || p.x() > 703 || p.y() > 383) continue;
                differ += got.pixel(p) != want.pixel(x, y);
            }
        EXPECT_EQ(differ, 0) << "at " << at.x() << "," << at.y();
    }
}

TEST_F(Form1Test, CircleStandsStillWhileTicksArrive) {
    countTicks();
    show();
    // At 5 ms a tick this takes about 100 ms; the 3 seconds are room for a busy machine.
    ASSERT_TRUE(test_support::waitFor([&] { return ticks >= 20; }, 3000));
    EXPECT_EQ(form->Shape1->Left(), 256);
    EXPECT_EQ(form->Shape1->Top(), 288);
    EXPECT_EQ(StepX, 0);
    EXPECT_EQ(StepY, 0);
}

TEST_F(Form1Test, EachTickAppliesTheBounceRuleToTheCircle) {
    form->Shape1->SetBounds(636, 100, 65, 65);
    StepX = 5;
    StepY = -3;
    // Called directly, with no event loop running in between, so the live timer cannot add a tick.
    // The first call reaches 636 + 5 = 641, whose right edge, 706, is past the 705-pixel panel;
    // the second turns StepX and comes back to 636.
    form->Timer1Timer(form->Timer1);
    EXPECT_EQ(form->Shape1->Left(), 641);
    EXPECT_EQ(form->Shape1->Top(), 97);
    form->Timer1Timer(form->Timer1);
    EXPECT_EQ(form->Shape1->Left(), 636);
    EXPECT_EQ(StepX, -5);
}

TEST_F(Form1Test, StillCircleIsNeverRepainted) {
    show();
    // Painting caused by showing the window must be over, or it would be counted below.
    ASSERT_TRUE(test_support::WaitForFramesDone());
    test_support::PaintCounter counter(form->Panel1->Widget());
    const auto frames = platform::TestProbe::FrameCount(*form->Panel1);
    countTicks();
    ASSERT_TRUE(test_support::waitFor([&] { return ticks >= 20; }, 3000));
    EXPECT_EQ(counter.paints, 0);
    // Paint events and the panel's frame count are checked separately, as either could change
    // without the other.
    EXPECT_EQ(platform::TestProbe::FrameCount(*form->Panel1), frames);
}

TEST_F(Form1Test, MovesWithinOneFrameReachTheScreenOnce) {
    show();
    ASSERT_TRUE(test_support::WaitForFramesDone());
    test_support::PaintCounter counter(form->Panel1->Widget());
    const auto frames = platform::TestProbe::FrameCount(*form->Panel1);
    // With the timer off only the ten calls below move the circle: 256 + 10 * 5 = 306 and 288 + 10
    // * 3 = 318.
    form->Timer1->SetEnabled(false);
    StepX = 5;
    StepY = 3;
    for (int i = 0; i < 10; ++i) form->Timer1Timer(form->Timer1);
    EXPECT_EQ(form->Shape1->Left(), 306);
    EXPECT_EQ(form->Shape1->Top(), 318);
    ASSERT_TRUE(test_support::waitFor([&] { return counter.paints > 0; }, 1000));
    // Nothing more to paint, and the next slot come: a second frame would be there.
    ASSERT_TRUE(test_support::WaitForFramesDone());
    test_support::letTimersRun(5, 5);
    EXPECT_EQ(platform::TestProbe::FrameCount(*form->Panel1), frames + 1);
    EXPECT_EQ(counter.paints, 1);
    // The frame shows the circle where it is now and the field where it was.
    const QImage image = form->Panel1->Widget()->grab().toImage();
    // The new centre must be navy. The second point lay just under the old circle's top outline
    // and is clear of the new circle, so navy there would be a trace left behind.
    EXPECT_EQ(image.pixel(306 + 32, 318 + 32), QColor(0, 0, 128).rgb());
    EXPECT_EQ(image.pixel(256 + 32, 288 + 2), QColor(0, 255, 255).rgb());
}

TEST_F(Form1Test, MovingAt5msRepaintsAtMostOncePerDisplayFrame) {
    show();
    ASSERT_TRUE(test_support::WaitForFramesDone());
    const auto frames = platform::TestProbe::FrameCount(*form->Panel1);
    test_support::PaintCounter counter(form->Panel1->Widget());
    countTicks();
    StepX = 5;
    StepY = 3;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(test_support::waitFor([&] { return ticks >= 60; }, 5000));
    const qint64 elapsed = clock.elapsed();
    const auto shown = platform::TestProbe::FrameCount(*form->Panel1) - frames;
    // A screen reporting a rate of 1 or less is taken as 60 Hz. Sixty ticks last about 300 ms,
    // which then allows 300 * 60 / 1000 + 2 = 20 frames.
    const qreal rate = form->Widget()->screen()->refreshRate();
    // A span of the clock meets a refresh slot more than it covers at each end:
    // one frame per slot is at most this many.
    const double allowed = static_cast<double>(elapsed) * (rate > 1 ? rate : 60.0) / 1000.0 + 2.0;
    // Without a lower bound, a panel that never repainted would pass.
    EXPECT_GE(shown, 2u);
    EXPECT_LE(static_cast<double>(shown), allowed)
        << shown << " frames for " << ticks << " ticks in " << elapsed << " ms";
    EXPECT_LE(counter.paints, allowed) << counter.paints << " paints for " << ticks << " ticks";
}

TEST_F(Form1Test, TabMovesThroughButtonsThenEdits) {
    show();
    // Until the window is active the application may have no focus widget, and the key clicks
    // below need one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    form->Button1->Widget()->setFocus();
    // The list ends with the button it started from, so the wrap from the last edit is checked as
    // well.
    QWidget* order[] = {form->Button2->Widget(), form->LabeledEdit1->Widget(),
                        form->LabeledEdit2->Widget(), form->LabeledEdit3->Widget(),
                        form->Button1->Widget()};
    for (QWidget* next : order) {
        // The key goes to whichever widget has the focus now, so each step depends on the one
        // before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    EXPECT_EQ(form->Panel1->Widget()->focusPolicy(), Qt::NoFocus);
}

TEST_F(Form1Test, ResizingMovesAndResizesNothing) {
    show();
    // Resized through Qt and not SetBounds, as when the user drags the frame.
    form->Widget()->resize(1200, 900);
    ASSERT_TRUE(
        test_support::waitFor([&] { return form->Widget()->size() == QSize(1200, 900); }, 2000));
    EXPECT_EQ(geometryOf(form->Panel1), QRect(8, 8, 705, 385));
    EXPECT_EQ(geometryOf(form->LabeledEdit3), QRect(448, 416, 97, 21));
    // The component's own size must stay too, not just the widget's.
    EXPECT_EQ(form->Panel1->Width(), 705);
    EXPECT_EQ(form->Panel1->Height(), 385);
}

}  // namespace
