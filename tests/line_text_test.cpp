// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The line edit's text and history on their own, without a widget (Qt Core
// only): undo steps and what undo and redo leave selected, as Qt's line edit
// leaves them; a bounded history that keeps the step just made or undone,
// however long; and what the one who shows the text is told.
#include "platform/line_text.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::LineText;

void type(LineText& T, const char* Text) {
    for (const char* c = Text; *c; ++c) T.insert(QString(QChar(*c)));
}

struct Expected {
    const char* text;
    qsizetype cursor, selectionStart, selectionEnd;
    bool undo, redo;
};

std::string describe(const LineText& T) {
    return "text \"" + T.text().toStdString() + "\" cursor " + std::to_string(T.cursor()) +
           " selection [" + std::to_string(T.selectionStart()) + "," +
           std::to_string(T.selectionEnd()) + ") undo " + (T.isUndoAvailable() ? "yes" : "no") +
           " redo " + (T.isRedoAvailable() ? "yes" : "no");
}

std::string describe(const Expected& E) {
    return "text \"" + std::string(E.text) + "\" cursor " + std::to_string(E.cursor) +
           " selection [" + std::to_string(E.selectionStart) + "," +
           std::to_string(E.selectionEnd) + ") undo " + (E.undo ? "yes" : "no") + " redo " +
           (E.redo ? "yes" : "no");
}

// Each row's expected state is what Qt's QLineEdit gives for the same calls
// (insert for typing, backspace, del, setSelection, undo, redo).
TEST(LineText, UndoAndRedoTakeQtsStepsAndLeaveItsCursorAndSelection) {
    struct Case {
        const char* name;
        std::function<void(LineText&)> steps;
        Expected after;
    } cases[] = {
        {"three Backspaces at the end, undone",
         [](LineText& T) {
             type(T, "abcdef");
             for (int i = 0; i < 3; ++i) T.backspace();
             T.undo();
         },
         {"abcdef", 6, 6, 6, true, true}},
        {"two Backspaces in the middle, undone",
         [](LineText& T) {
             type(T, "abcdef");
             T.setCursorPosition(3);
             T.backspace();
             T.backspace();
             T.undo();
         },
         {"abcdef", 3, 3, 3, true, true}},
        {"two Backspaces in the middle, undone and redone",
         [](LineText& T) {
             type(T, "abcdef");
             T.setCursorPosition(3);
             T.backspace();
             T.backspace();
             T.undo();
             T.redo();
         },
         {"adef", 1, 1, 1, true, false}},
        {"Backspaces after a move back, undone",
         [](LineText& T) {
             type(T, "abcdef");
             T.backspace();
             T.setCursorPosition(3);
             T.backspace();
             T.undo();
         },
         {"abcde", 3, 3, 3, true, true}},
        {"three Deletes, undone",
         [](LineText& T) {
             type(T, "abcdef");
             T.setCursorPosition(1);
             for (int i = 0; i < 3; ++i) T.deleteForward();
             T.undo();
         },
         {"abcdef", 1, 1, 1, true, true}},
        {"a selection made forward, deleted, undone",
         [](LineText& T) {
             T.setText("hello world");
             T.setSelection(2, 5);
             T.deleteForward();
             T.undo();
         },
         {"hello world", 7, 2, 7, false, true}},
        {"a selection made backward, deleted, undone",
         [](LineText& T) {
             T.setText("hello world");
             T.setSelection(7, -5);
             T.deleteForward();
             T.undo();
         },
         {"hello world", 2, 2, 7, false, true}},
        {"a selection made backward, backspaced, undone",
         [](LineText& T) {
             T.setText("hello world");
             T.setSelection(7, -5);
             T.backspace();
             T.undo();
         },
         {"hello world", 2, 2, 7, false, true}},
        {"a selection typed over, undone",
         [](LineText& T) {
             T.setText("hello world");
             T.setSelection(2, 5);
             type(T, "XY");
             T.undo();
         },
         {"hello world", 7, 2, 7, false, true}},
        {"a selection typed over, undone and redone",
         [](LineText& T) {
             T.setText("hello world");
             T.setSelection(2, 5);
             type(T, "XY");
             T.undo();
             T.redo();
         },
         {"heXYorld", 4, 4, 4, true, false}},
        {"all selected and backspaced, undone",
         [](LineText& T) {
             T.setText("hello");
             T.selectAll();
             T.backspace();
             T.undo();
         },
         {"hello", 5, 0, 5, false, true}},
        {"all selected and backspaced, undone and redone",
         [](LineText& T) {
             T.setText("hello");
             T.selectAll();
             T.backspace();
             T.undo();
             T.redo();
         },
         {"", 0, 0, 0, true, false}},
        {"typing after a move, undone once",
         [](LineText& T) {
             type(T, "ab");
             T.setCursorPosition(1);
             type(T, "c");
             T.undo();
         },
         {"ab", 1, 1, 1, true, true}},
        {"typing after a move, undone twice",
         [](LineText& T) {
             type(T, "ab");
             T.setCursorPosition(1);
             type(T, "c");
             T.undo();
             T.undo();
         },
         {"", 0, 0, 0, false, true}},
        {"typing after a Backspace, undone once",
         [](LineText& T) {
             type(T, "abc");
             T.backspace();
             type(T, "d");
             T.undo();
         },
         {"ab", 2, 2, 2, true, true}},
        {"typing after a Backspace, undone twice",
         [](LineText& T) {
             type(T, "abc");
             T.backspace();
             type(T, "d");
             T.undo();
             T.undo();
         },
         {"abc", 3, 3, 3, true, true}},
    };
    for (const Case& c : cases) {
        LineText text;
        c.steps(text);
        const Expected& e = c.after;
        const bool same = text.text() == QString::fromLatin1(e.text) && text.cursor() == e.cursor &&
                          text.selectionStart() == e.selectionStart &&
                          text.selectionEnd() == e.selectionEnd &&
                          text.isUndoAvailable() == e.undo && text.isRedoAvailable() == e.redo;
        EXPECT_TRUE(same) << c.name << ":\n  got      " << describe(text) << "\n  expected "
                          << describe(e);
    }
}

// The history is bounded, but the step just made and the one just undone
// stay, whatever their length: undo and redo always walk back and forth
// over them.
TEST(LineText, ALongStepCanAlwaysBeUndoneAndRedone) {
    const qsizetype huge = LineText::kHistoryFloor * 3;
    struct Case {
        const char* name;
        std::function<void(LineText&)> steps;
    } cases[] = {
        {"a long paste", [&](LineText& T) { T.paste(QString(huge, QChar(u'1'))); }},
        {"a long text typed over",
         [&](LineText& T) {
             T.paste(QString(huge, QChar(u'1')));
             T.selectAll();
             type(T, "2");
         }},
        {"a long text deleted",
         [&](LineText& T) {
             T.paste(QString(huge, QChar(u'1')));
             T.selectAll();
             T.deleteForward();
         }},
        {"two long pastes deleted",
         [&](LineText& T) {
             T.paste(QString(huge / 2, QChar(u'1')));
             T.paste(QString(huge / 2, QChar(u'2')));
             T.selectAll();
             T.deleteForward();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineText text;
        c.steps(text);
        const QString done = text.text();
        ASSERT_TRUE(text.isUndoAvailable());
        text.undo();
        const QString undone = text.text();
        EXPECT_NE(undone, done);
        ASSERT_TRUE(text.isRedoAvailable());
        text.redo();
        EXPECT_EQ(text.text(), done);
        ASSERT_TRUE(text.isUndoAvailable());
        text.undo();
        EXPECT_EQ(text.text(), undone);
        EXPECT_TRUE(text.isRedoAvailable());
    }
}

// What goes first is the oldest: after a long step, earlier short ones may
// be gone, and what is left still undoes to texts the user had.
TEST(LineText, TheOldestStepsGoFirst) {
    LineText text;
    type(text, "ab");
    text.setCursorPosition(0);
    type(text, "c");
    const qsizetype huge = LineText::kHistoryFloor * 2;
    text.selectAll();
    text.paste(QString(huge, QChar(u'1')));  // the text shorter than the history
    text.selectAll();
    type(text, "x");
    EXPECT_LE(text.historyLength(), std::max(LineText::kHistoryFloor, text.size()) + huge + 2);
    text.undo();
    EXPECT_EQ(text.text(), QString(huge, QChar(u'1')));
    while (text.isUndoAvailable()) text.undo();
    const QStringList had = {"", "ab", "cab", QString(huge, QChar(u'1'))};
    EXPECT_TRUE(had.contains(text.text())) << text.text().size() << " characters";
}

// The one who shows the text is told of each change once, an undo of many
// parts included, and before each change of the selection.
TEST(LineText, ItsObserverIsToldOfEachChangeOnce) {
    struct Counter final : LineText::Observer {
        int changes = 0, replacements = 0, changing = 0, removing = 0, selections = 0;
        void textChanged() override { ++changes; }
        void replaced(qsizetype, const QString&, const QString&) override { ++replacements; }
        void selectionChanging() override { ++changing; }
        void selectionRemoving() override { ++removing; }
        void selected(qsizetype, qsizetype) override { ++selections; }
    } counter;
    LineText text(&counter);
    text.setText("hello world");
    EXPECT_EQ(counter.changes, 1);
    text.setSelection(0, 5);
    EXPECT_EQ(counter.selections, 1);
    EXPECT_GE(counter.changing, 1);
    type(text, "X");  // the selection goes, then X goes in: one change
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(counter.removing, 1);
    EXPECT_EQ(counter.replacements, 3);
    text.undo();  // X out, "hello" back: one change
    EXPECT_EQ(counter.changes, 3);
    EXPECT_EQ(text.text(), "hello world");
    counter.changes = 0;
    text.setSelection(0, 5);  // as it is: nothing happens
    text.setCursorPosition(99);
    text.undo();  // nothing to undo
    EXPECT_EQ(counter.changes, 0);
}

}  // namespace
