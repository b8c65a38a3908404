// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Text a user can paste, however hostile: far past the 32,767 characters line
// edits often stop at, a megabyte at once, control characters, lone surrogates,
// direction marks.
// Whatever the edit holds is read by the rules, and the window stays alive.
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

class HostileTextTest : public Form1Fixture {
  protected:
    void SetUp() override {
        Form1Fixture::SetUp();
        show();
    }

    // Replaces the edit's text with Text the way a user pastes it.
    void paste(platform::TLabeledEdit* e, const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit(e), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit(e), Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_F(HostileTextTest, FortyThousandSpacesThenADigit) {
    paste(form->LabeledEdit1, QString(40000, ' ') + "7");
    EXPECT_EQ(edit(form->LabeledEdit1)->text().size(), 40001);
    EXPECT_EQ(StepX, 7);
    paste(form->LabeledEdit3, QString(40000, ' ') + "-15");
    EXPECT_EQ(form->Timer1->Interval(), 4294967281u);
}

// A megabyte pasted at once: read in full, and the window answers again (a
// hang would show here). How long the paste takes is bench/long_text's.
TEST_F(HostileTextTest, AMegabytePasteLeavesTheWindowResponsive) {
    QString big = "12";
    big += QString(1'000'000 - 2, QChar('9'));
    paste(form->LabeledEdit2, big);
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    ASSERT_TRUE(test_support::waitFor([&] { return answered; }, 5000));
    EXPECT_EQ(edit(form->LabeledEdit2)->text().size(), 1'000'000);
    // Ten digits, then the limit stops reading early.
    EXPECT_EQ(StepY, 1299999999);
    EXPECT_TRUE(platform::TestProbe::Counting(*form->Timer1));
}

TEST_F(HostileTextTest, OddCodeUnitsReadAsTheRulesSay) {
    struct Case {
        QString text;
        std::int32_t step;
    } cases[] = {
        {QString::fromUtf16(u"5\u200F"), 5},    // right-to-left mark after
        {QString::fromUtf16(u"\u200F5"), 0},    // and before
        {QString::fromUtf16(u"\u202E-42"), 0},  // right-to-left override
        {QString(QChar(0xD800)) + "9", 0},      // lone high surrogate
        {"8" + QString(QChar(0xDC00)), 8},      // lone low surrogate
        {QString(QChar(0)) + "3", 0},           // NUL
        {"3" + QString(QChar(0x7F)), 3},        // DEL
        {QString("\x1b[2J5"), 0},               // an escape sequence
        {QString::fromUtf16(u"-\uFF15"), 0},    // fullwidth five
    };
    for (const Case& c : cases) {
        paste(form->LabeledEdit1, c.text);
        // The edit may refuse or alter some code units on paste; the rules read
        // whatever it holds.
        const QString held = edit(form->LabeledEdit1)->text();
        const std::u16string_view view(reinterpret_cast<const char16_t*>(held.utf16()),
                                       static_cast<std::size_t>(held.size()));
        EXPECT_EQ(StepX, TextToInt32(view)) << held.toStdString();
        if (held == c.text) {
            EXPECT_EQ(StepX, c.step) << held.toStdString();
        }
    }
    EXPECT_TRUE(form->Widget()->isVisible());
}

}  // namespace
