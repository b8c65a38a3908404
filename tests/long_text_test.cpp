// Long texts in a focused edit: the cursor of a long one stands still, so an
// edit that only shows it costs no repaints; the whole text is still read by
// the rules, and editing, copying and undo work on it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>

#include "form1_fixture.h"
#include "motion/bounce.h"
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

    static QLineEdit* edit(TLabeledEdit* e) { return static_cast<QLineEdit*>(e->Widget()); }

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

TEST_F(LongTextTest, TheCursorBlinksOnlyInShortTexts) {
    struct Case {
        qsizetype length;
        bool blinks;
    } cases[] = {
        {1, true},
        {TLabeledEdit::kSteadyCursorLength - 1, true},
        {TLabeledEdit::kSteadyCursorLength, false},
        {1'000'000, false},
    };
    QLineEdit* first = edit(form->LabeledEdit1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    for (const Case& c : cases) {
        paste(form->LabeledEdit1, QString(c.length, QChar('8')));
        ASSERT_TRUE(first->hasFocus());
        test_support::PaintCounter counter(first);
        // The paste's own repaint, then a blink's: the blink comes every half
        // of the cursor's flash time.
        const int period = QApplication::cursorFlashTime() / 2;
        ASSERT_GT(period, 0);
        test_support::waitFor([&] { return counter.paints > 0; }, period);
        counter.paints = 0;
        if (c.blinks) {
            EXPECT_TRUE(test_support::waitFor([&] { return counter.paints >= 2; }, 4 * period))
                << c.length << " characters: no blinking";
        } else {
            test_support::spin(3 * period);
            EXPECT_EQ(counter.paints, 0) << c.length << " characters: repainted while shown";
            // It stands shown: a key, which shows the cursor afresh, changes nothing.
            const QImage still = first->grab().toImage();
            QTest::keyClick(first, Qt::Key_End);
            EXPECT_EQ(first->grab().toImage(), still) << c.length << " characters: cursor hidden";
        }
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
    EXPECT_TRUE(form->Timer1->Counting());
}

TEST_F(LongTextTest, EditingCopyingAndUndoWork) {
    const QString zeros(1'000'000, QChar('0'));
    QLineEdit* first = edit(form->LabeledEdit1);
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

TEST_F(LongTextTest, ALongTextGivingWayToAShortOneCutsTheUndoHistory) {
    QLineEdit* first = edit(form->LabeledEdit1);
    // An ordinary text keeps its history: a paste over typed digits is undone.
    first->setFocus();
    QTest::keyClick(first, Qt::Key_1);
    QTest::keyClick(first, Qt::Key_2);
    paste(form->LabeledEdit1, "34");
    QCoreApplication::processEvents();
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->text(), "12");

    // A long one replaced by a digit: the digit is where undo starts.
    paste(form->LabeledEdit1, QString(TLabeledEdit::kHistoryCutLength, QChar('0')));
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(first, Qt::Key_7);
    QCoreApplication::processEvents();
    EXPECT_EQ(first->text(), "7");
    EXPECT_EQ(StepX, 7);
    EXPECT_FALSE(first->isUndoAvailable());
    EXPECT_EQ(first->cursorPosition(), 1);
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->text(), "7");

    // One character short of long: the history stays.
    paste(form->LabeledEdit1, QString(TLabeledEdit::kHistoryCutLength - 1, QChar('0')));
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(first, Qt::Key_8);
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->isUndoAvailable());
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->text().size(), TLabeledEdit::kHistoryCutLength - 1);
}

}  // namespace
