// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The error boundary and the frame clock together: what a handler moves is on
// the screen when Invoke returns, with no pass through the event loop, and an
// error's box opens only after that frame.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <stdexcept>

#include "form1_fixture.h"
#include "platform/application.h"
#include "platform/host/refresh/frame_clock.h"
#include "test_support.h"

namespace {

using Form1Frames = Form1Fixture;

// ASSERT_TRUE needs a function returning void, and it leaves only this helper: after a timeout the
// failure is recorded and the calling test carries on.
void waitForAFreeSlot() { ASSERT_TRUE(test_support::WaitForFramesDone()); }

// grab() renders the widget anew, so this tells where the shape stands now, not that a frame was
// shown; the FrameCount checks cover that.
bool navyAt(QWidget* Field, int X, int Y) {
    return Field->grab().toImage().pixel(X, Y) == QColor(0, 0, 128).rgb();
}

TEST_F(Form1Frames, HandlerMovesAreShownWhenInvokeReturns) {
    show();
    form->Timer1->SetEnabled(false);
    waitForAFreeSlot();
    const auto frames = form->Panel1->FrameCount();
    const struct {
        const char* Name;
        int Left, Top;
    } moves[] = {{"right", 400, 100}, {"back", 20, 20}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.Name);
        const auto before = form->Panel1->FrameCount();
        platform::Invoke(
            [&](platform::TObject*) {
                form->Shape1->SetLeft(move.Left);
                form->Shape1->SetTop(move.Top);
            },
            nullptr);
        // No events processed in between.
        EXPECT_EQ(form->Panel1->FrameCount(), before + 1);
        // For the first move this probes (432, 132), inside the shape's new place rather than on
        // its edge.
        EXPECT_TRUE(navyAt(form->Panel1->Widget(), move.Left + 32, move.Top + 32));
        // The next move comes in the next slot.
        waitForAFreeSlot();
    }
    // The count per move restarts after each wait, so only this total would catch an extra frame
    // made while waiting for a slot.
    EXPECT_EQ(form->Panel1->FrameCount(), frames + 2);
}

TEST_F(Form1Frames, ErrorBoxOpensAfterTheHandlersFrame) {
    show();
    form->Timer1->SetEnabled(false);
    waitForAFreeSlot();
    const auto frames = form->Panel1->FrameCount();
    test_support::MessageBoxCloser closer;
    std::uint64_t framesWhenOpen = 0;
    // The count is taken while the box is open; read after Invoke returns, it could not tell which
    // came first.
    closer.onOpen = [&](QMessageBox&) { framesWhenOpen = form->Panel1->FrameCount(); };
    platform::Invoke(
        [&](platform::TObject*) {
            form->Shape1->SetLeft(300);
            throw std::runtime_error("after the move");
        },
        nullptr);
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].Text, "after the move");
    EXPECT_EQ(framesWhenOpen, frames + 1);
}

// Records the region of each paint event of a widget.
class PaintRegions : public QObject {
  public:
    // The filter is not owned by the widget. Qt drops it when this object is destroyed, so each
    // pass of a loop can install its own.
    explicit PaintRegions(QWidget* Widget) { Widget->installEventFilter(this); }
    std::vector<QRegion> seen;

  protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint)
            seen.push_back(static_cast<QPaintEvent*>(Event)->region());
        // Returning false passes the event on, so the widget still paints as usual.
        return false;
    }
};

TEST_F(Form1Frames, AFrameRepaintsTheOldAndNewPlaceOnly) {
    show();
    form->Timer1->SetEnabled(false);
    const struct {
        const char* Name;
        QPoint From, To;
        bool OnePiece;  // near places go as one rectangle
    } moves[] = {{"a step", {256, 288}, {261, 291}, true},
                 {"across the field", {10, 10}, {600, 300}, false},
                 {"half outside", {-40, 100}, {-20, 100}, true},
                 {"from outside in", {-1000, 100}, {40, 100}, true}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.Name);
        platform::Invoke(
            [&](platform::TObject*) {
                form->Shape1->SetBounds(move.From.x(), move.From.y(), 65, 65);
            },
            nullptr);
        waitForAFreeSlot();
        // Installed only after the wait, so that painting the starting place is not recorded with
        // the move.
        PaintRegions regions(form->Panel1->Widget());
        platform::Invoke(
            [&](platform::TObject*) { form->Shape1->SetBounds(move.To.x(), move.To.y(), 65, 65); },
            nullptr);
        ASSERT_EQ(regions.seen.size(), 1u);
        const QRegion& painted = regions.seen[0];
        const QRect field = form->Panel1->Widget()->rect();
        // Clipped to the field, a start at x = -40 keeps columns 0 to 24, and one at x = -1000
        // leaves an empty rectangle.
        const QRect from = QRect(move.From, QSize(65, 65)) & field;
        const QRect to = QRect(move.To, QSize(65, 65)) & field;
        EXPECT_TRUE(painted.contains(to));
        // contains() is false for an empty rectangle, so a start wholly outside is not checked.
        if (!from.isEmpty()) {
            EXPECT_TRUE(painted.contains(from));
        }
        EXPECT_TRUE(field.contains(painted.boundingRect())) << "painted outside the field";
        if (move.OnePiece) {
            EXPECT_EQ(painted.rectCount(), 1);
            // For "a step" the union runs from (256, 288) and is 70 by 68: the 65 of the shape
            // plus the move of 5 and 3.
            EXPECT_EQ(painted.boundingRect(), from.isEmpty() ? to : (from | to));
        } else {
            EXPECT_FALSE(painted.contains((from | to).center())) << "the field between repainted";
        }
        waitForAFreeSlot();
    }
}

}  // namespace
