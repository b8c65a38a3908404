// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The five handlers through the real widgets: typed steps move the circle on the
// right axes, intermediate texts take effect while typing, the buttons start and
// stop the ticks under the timer's rules, and the interval edit sets the ticks.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QPushButton>

#include "form1_fixture.h"
#include "motion/bounce.h"
#include "platform/application.h"
#include "platform/exceptions.h"
#include "platform/line_edit.h"
#include "probes.h"
#include "test_support.h"
#include "window/form1.h"

using platform::TObject;
using test_support::waitFor;

namespace {

class Form1HandlersTest : public Form1Fixture {
  protected:
    void SetUp() override {
        Form1Fixture::SetUp();
        countTicks();
        show();
    }

    // Types Text into the edit as key events that carry text, so Cyrillic works too.
    void type(platform::TLabeledEdit* e, const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit(e), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    void clear(platform::TLabeledEdit* e) {
        QTest::keyClick(edit(e), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit(e), Qt::Key_Backspace);
    }

    void click(platform::TButton* b) { QTest::mouseClick(b->Widget(), Qt::LeftButton); }

    // Whether the timer counts down afresh from Interval since Since was
    // started: what is left and what has passed since then add up to it.
    // Time taken by a busy machine in between cannot fail this.
    bool countsAfresh(std::chrono::milliseconds Interval, const QElapsedTimer& Since) {
        const auto passed = std::chrono::milliseconds(Since.elapsed());
        return platform::TestProbe::TimeToNextTick(*form->Timer1) + passed +
                   std::chrono::milliseconds(1) >=
               Interval;
    }

    // Lets N more ticks arrive.
    void ticksPass(int n) {
        const int until = ticks + n;
        ASSERT_TRUE(waitFor([&] { return ticks >= until; }, 3000));
    }
};

TEST_F(Form1HandlersTest, NoHandlerRunsWhileTheWindowIsCreated) {
    StepX = 12345;
    StepY = -12345;
    TForm1* another = owner.CreateComponent<TForm1>();
    EXPECT_EQ(StepX, 12345);
    EXPECT_EQ(StepY, -12345);
    EXPECT_EQ(another->Timer1->Interval(), 5u);
}

// The edit labelled "vertical" drives the horizontal step, and the other way round.
TEST_F(Form1HandlersTest, SevenPixelsPerTickOnTheCrossedAxes) {
    for (int axis = 0; axis < 2; ++axis) {
        click(form->Button2);
        form->Shape1->SetBounds(256, 100, 65, 65);
        clear(form->LabeledEdit1);
        clear(form->LabeledEdit2);
        type(axis == 0 ? form->LabeledEdit1 : form->LabeledEdit2, "7");
        EXPECT_EQ(StepX, axis == 0 ? 7 : 0);
        EXPECT_EQ(StepY, axis == 0 ? 0 : 7);
        EXPECT_EQ(form->Shape1->Left(), 256) << "a new step moves nothing by itself";

        click(form->Button1);
        const int before = ticks;
        ticksPass(5);
        click(form->Button2);
        const int moved = ticks - before;
        if (axis == 0) {
            EXPECT_EQ(form->Shape1->Left(), 256 + 7 * moved);
            EXPECT_EQ(form->Shape1->Top(), 100);
        } else {
            EXPECT_EQ(form->Shape1->Left(), 256);
            EXPECT_EQ(form->Shape1->Top(), 100 + 7 * moved);
        }
    }
}

TEST_F(Form1HandlersTest, IntermediateTextsTakeEffectWhileTyping) {
    type(form->LabeledEdit2, "-");
    EXPECT_EQ(StepY, 0);
    type(form->LabeledEdit2, "5");
    EXPECT_EQ(StepY, -5);
    type(form->LabeledEdit2, " ");
    EXPECT_EQ(StepY, 5);
    QTest::keyClick(edit(form->LabeledEdit2), Qt::Key_Backspace);
    EXPECT_EQ(StepY, -5);
    QTest::keyClick(edit(form->LabeledEdit2), Qt::Key_Z, Qt::ControlModifier);  // undo
    EXPECT_EQ(edit(form->LabeledEdit2)->text(), QString("-5 "));
    EXPECT_EQ(StepY, 5);
    type(form->LabeledEdit1, QString::fromUtf8("7я"));
    EXPECT_EQ(StepX, 7);
    clear(form->LabeledEdit1);
    type(form->LabeledEdit1, QString::fromUtf8("я7"));
    EXPECT_EQ(StepX, 0);
}

TEST_F(Form1HandlersTest, PasteAndCutAreChangesToo) {
    edit(form->LabeledEdit1)->setText("");
    QApplication::clipboard()->setText("$1F");
    QTest::keyClick(edit(form->LabeledEdit1), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(StepX, 31);
    QTest::keyClick(edit(form->LabeledEdit1), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit(form->LabeledEdit1), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(StepX, 0);
}

TEST_F(Form1HandlersTest, ClearingAStepStopsThatAxisWhereTheCircleIs) {
    type(form->LabeledEdit1, "3");
    type(form->LabeledEdit2, "2");
    ticksPass(3);
    clear(form->LabeledEdit1);
    EXPECT_EQ(StepX, 0);
    const int left = form->Shape1->Left(), top = form->Shape1->Top();
    ticksPass(3);
    EXPECT_EQ(form->Shape1->Left(), left);
    EXPECT_GT(form->Shape1->Top(), top);
}

TEST_F(Form1HandlersTest, ButtonsFollowTheSameValueRule) {
    form->Timer1->SetInterval(300);
    // The countdown well under way.
    ASSERT_TRUE(test_support::waitFor(
        [&] {
            return platform::TestProbe::TimeToNextTick(*form->Timer1) <=
                   std::chrono::milliseconds(180);
        },
        2000));
    const auto left = platform::TestProbe::TimeToNextTick(*form->Timer1);
    click(form->Button1);  // already enabled: the countdown goes on
    EXPECT_LE(platform::TestProbe::TimeToNextTick(*form->Timer1), left);

    click(form->Button2);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_FALSE(platform::TestProbe::Counting(*form->Timer1));
    click(form->Button2);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), 300u) << "Стоп leaves the interval";

    QElapsedTimer clock;
    clock.start();
    click(form->Button1);
    EXPECT_TRUE(platform::TestProbe::Counting(*form->Timer1));
    EXPECT_TRUE(countsAfresh(std::chrono::milliseconds(300), clock));
}

TEST_F(Form1HandlersTest, StopAndStartResumeFromTheSamePlace) {
    type(form->LabeledEdit1, "4");
    ticksPass(2);
    click(form->Button2);
    const int left = form->Shape1->Left();
    test_support::letTimersRun(15, 2);
    EXPECT_EQ(form->Shape1->Left(), left);
    EXPECT_EQ(StepX, 4);
    click(form->Button1);
    ticksPass(1);
    EXPECT_GT(form->Shape1->Left(), left);
}

TEST_F(Form1HandlersTest, IntervalEditSetsTheTicks) {
    type(form->LabeledEdit1, "1");
    // Empty interval: no ticks, whatever the buttons say.
    type(form->LabeledEdit3, "x");
    EXPECT_EQ(form->Timer1->Interval(), 0u);
    EXPECT_FALSE(platform::TestProbe::Counting(*form->Timer1));
    click(form->Button1);
    EXPECT_FALSE(platform::TestProbe::Counting(*form->Timer1));
    const int left = form->Shape1->Left();
    test_support::letTimersRun(15, 2);
    EXPECT_EQ(form->Shape1->Left(), left);

    clear(form->LabeledEdit3);
    type(form->LabeledEdit3, "300");
    EXPECT_EQ(form->Timer1->Interval(), 300u);
    EXPECT_TRUE(platform::TestProbe::Counting(*form->Timer1));
    ASSERT_TRUE(test_support::waitFor(
        [&] {
            return platform::TestProbe::TimeToNextTick(*form->Timer1) <=
                   std::chrono::milliseconds(180);
        },
        2000));
    // 300 to 0300 reads the same: the running countdown goes on.
    QTest::keyClick(edit(form->LabeledEdit3), Qt::Key_Home);
    type(form->LabeledEdit3, "0");
    EXPECT_EQ(edit(form->LabeledEdit3)->text(), QString("0300"));
    EXPECT_LT(platform::TestProbe::TimeToNextTick(*form->Timer1), std::chrono::milliseconds(250));
    // 0300 to 03000 reads as another number: a fresh countdown.
    QTest::keyClick(edit(form->LabeledEdit3), Qt::Key_End);
    QElapsedTimer clock;
    clock.start();
    type(form->LabeledEdit3, "0");
    EXPECT_EQ(form->Timer1->Interval(), 3000u);
    EXPECT_TRUE(countsAfresh(std::chrono::milliseconds(3000), clock));

    clear(form->LabeledEdit3);
    type(form->LabeledEdit3, "-15");
    EXPECT_EQ(form->Timer1->Interval(), 4294967281u);
    EXPECT_TRUE(platform::TestProbe::Counting(*form->Timer1));
    clear(form->LabeledEdit3);
    type(form->LabeledEdit3, "4294967296");
    EXPECT_EQ(form->Timer1->Interval(), 0u);
    EXPECT_FALSE(platform::TestProbe::Counting(*form->Timer1));
}

TEST_F(Form1HandlersTest, NoTimerLeftShowsTheErrorAndTheProgramGoesOn) {
    test_support::MessageBoxCloser closer;
    // Meet the message box once while descriptors are free (the sanitizers
    // need one to check a type they have not seen).
    platform::Invoke([](TObject*) { throw platform::EOutOfResources("warm"); }, nullptr);
    ASSERT_EQ(closer.seen.size(), 1u);
    type(form->LabeledEdit3, "1");
    clear(form->LabeledEdit3);
    ASSERT_FALSE(platform::TestProbe::Counting(*form->Timer1));
    {
        test_support::DescriptorExhaustion exhaustion;
        type(form->LabeledEdit3, "2");
        // The box was shown and closed inside the change handler.
    }
    ASSERT_EQ(closer.seen.size(), 2u);
    EXPECT_EQ(closer.seen[1].Text, "Not enough timers available");
    EXPECT_EQ(closer.seen[1].Icon, QMessageBox::Critical);
    EXPECT_EQ(form->Timer1->Interval(), 2u);
    EXPECT_FALSE(platform::TestProbe::Counting(*form->Timer1));
    // The next change that can start the timer resumes the ticks.
    type(form->LabeledEdit3, "0");
    EXPECT_EQ(form->Timer1->Interval(), 20u);
    EXPECT_TRUE(platform::TestProbe::Counting(*form->Timer1));
    ticksPass(2);
}

}  // namespace
