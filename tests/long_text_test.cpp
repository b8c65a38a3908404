// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Long texts in a focused edit of the window: the cursor blinks at the cost of
// its own few columns, the whole text is read by the rules, editing, copying
// and undo work on it, and what is replaced leaves nothing behind.
#include <gtest/gtest.h>

#include <QClipboard>

#include "form1_fixture.h"
#include "motion/bounce.h"
#include "platform/line_edit.h"
#include "probes.h"
#include "test_support.h"
#include "window/form1.h"
#include "window/text_to_int.h"

namespace {

using platform::TLabeledEdit;

class LongTextTest : public Form1Fixture {
  protected:
    void SetUp() override {
        Form1Fixture::SetUp();
        show();
    }

    static platform::LineEdit* edit(TLabeledEdit* e) {
        return static_cast<platform::LineEdit*>(e->Widget());
    }

    // Replaces the edit's text with Text the way a user pastes it.
    static void paste(TLabeledEdit* e, const QString& Text) {
        edit(e)->setFocus();
        QApplication::clipboard()->setText(Text);
        QTest::keyClick(edit(e), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit(e), Qt::Key_V, Qt::ControlModifier);
    }

    static std::u16string_view view(const QString& Text) {
        return {reinterpret_cast<const char16_t*>(Text.utf16()),
                static_cast<std::size_t>(Text.size())};
    }
};

// The cursor blinks in a text of any length, and each blink repaints the
// cursor's few columns only, never the line.
TEST_F(LongTextTest, TheCursorBlinksRepaintingOnlyItself) {
    auto* first = edit(form->LabeledEdit1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    const int period = QApplication::cursorFlashTime() / 2;
    ASSERT_GT(period, 0);
    for (qsizetype length : {1, 10'000, 1'000'000}) {
        paste(form->LabeledEdit1, QString(length, QChar('8')));
        ASSERT_TRUE(first->hasFocus());
        // The paste's own repaint first.
        test_support::PaintCounter settle(first);
        test_support::waitFor([&] { return settle.paints > 0; }, period);
        test_support::PaintCounter counter(first);
        EXPECT_TRUE(test_support::waitFor([&] { return counter.paints >= 2; }, 4 * period))
            << length << " characters: no blinking";
        EXPECT_LE(counter.widest, first->cursorRect().width())
            << length << " characters: a blink repainted more than the cursor";
    }
}

// Ten megabytes of zeros with a number at the end: only a reading of the whole
// text finds it.
TEST_F(LongTextTest, TheWholeTextIsRead) {
    const qsizetype size = 10 * 1024 * 1024;
    struct Case {
        TLabeledEdit* edit;
        QString tail;
    } cases[] = {{form->LabeledEdit1, "37x"}, {form->LabeledEdit3, "25"}};
    for (const Case& c : cases) {
        QString text(size - c.tail.size(), QChar('0'));
        text += c.tail;
        paste(c.edit, text);
        ASSERT_EQ(c.edit->Text().size(), static_cast<std::size_t>(size));
        EXPECT_TRUE(c.edit->Text() == view(text));
    }
    EXPECT_EQ(StepX, TextToInt32(view(edit(form->LabeledEdit1)->text())));
    EXPECT_EQ(StepX, 37);
    EXPECT_EQ(form->Timer1->Interval(), 25u);
    EXPECT_TRUE(platform::TestProbe::Counting(*form->Timer1));
}

TEST_F(LongTextTest, EditingCopyingAndUndoWork) {
    const QString zeros(1'000'000, QChar('0'));
    platform::LineEdit* first = edit(form->LabeledEdit1);
    paste(form->LabeledEdit1, zeros);
    ASSERT_EQ(first->text(), zeros);
    EXPECT_EQ(StepX, 0);

    // Typed at the end, then a character deleted at the start.
    QTest::keyClick(first, Qt::Key_End);
    QTest::keyClick(first, Qt::Key_4);
    EXPECT_EQ(first->text(), zeros + "4");
    EXPECT_EQ(StepX, 4);
    QTest::keyClick(first, Qt::Key_Home);
    QTest::keyClick(first, Qt::Key_Delete);
    EXPECT_EQ(first->text(), zeros.mid(1) + "4");

    // Copied whole to the clipboard.
    QApplication::clipboard()->clear();
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(first, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), zeros.mid(1) + "4");

    // Undone step by step back to the pasted text, and redone.
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->text(), zeros + "4");
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->text(), zeros);
    EXPECT_EQ(StepX, 0);
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(first->text(), zeros + "4");
    EXPECT_EQ(StepX, 4);
}

// Ten megabytes pasted and typed over by a digit, three times. A long text typed over stays
// undoable (the step just made always stays), but the history holds no more than that one step: it
// does not pile up.
TEST_F(LongTextTest, ReplacedLongTextsLeaveOnlyTheLastStepBehind) {
    auto* first = edit(form->LabeledEdit1);
    const qsizetype length = 10 * 1024 * 1024;
    for (int round = 0; round < 3; ++round) {
        paste(form->LabeledEdit1, QString(length, QChar('0' + round)));
        QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(first, Qt::Key_1);
        EXPECT_EQ(first->text(), "1");
        EXPECT_EQ(StepX, 1);
        // (Each entry counts one besides its characters.)
        EXPECT_LE(first->historyLength(), length + 1 + 4) << round;
    }
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->text(), QString(length, QChar('2')));
}

}  // namespace
