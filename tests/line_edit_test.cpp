// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The line edit on its own: keys that move over whole characters and words,
// an undo history that costs what the text costs, a long text drawn as its
// shown part would be drawn alone, the mouse, input methods, assistive
// technology and the context menu.
#include "platform/line_edit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <climits>

#include "test_support.h"

namespace platform {

// Where the laid-out window of the text begins and ends.
class LineEditProbe {
  public:
    static std::pair<qsizetype, qsizetype> window(LineEdit& Edit) {
        Edit.ensureLayout();
        return {Edit.windowStart_, Edit.windowStart_ + Edit.windowLength_};
    }
};

}  // namespace platform

namespace {

using platform::LineEdit;

class LineEditTest : public testing::Test {
  protected:
    void SetUp() override {
        edit.resize(121, 21);
        edit.onTextChanged = [this] { ++changes; };
        edit.show();
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        ASSERT_TRUE(edit.hasFocus());
    }

    // Sets the text without a history, the cursor at Cursor.
    void start(const QString& Text, qsizetype Cursor) {
        edit.setText(Text);
        edit.setCursorPosition(Cursor);
        changes = 0;
    }

    LineEdit edit;
    int changes = 0;
};

TEST_F(LineEditTest, KeysMoveAndDeleteWholeCharactersAndWords) {
    struct Case {
        const char16_t* text;
        qsizetype from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qsizetype cursor;
        const char16_t* after;  // nullptr: unchanged
    } cases[] = {
        {u"a\U0001F600b", 1, Qt::Key_Right, Qt::NoModifier, 3, nullptr},  // a surrogate pair
        {u"a\U0001F600b", 3, Qt::Key_Left, Qt::NoModifier, 1, nullptr},
        {u"e\u0301x", 0, Qt::Key_Right, Qt::NoModifier, 2, nullptr},  // base and accent
        {u"e\u0301x", 2, Qt::Key_Left, Qt::NoModifier, 0, nullptr},
        {u"abc def", 0, Qt::Key_Right, Qt::ControlModifier, 4, nullptr},  // next word's start
        {u"abc def", 7, Qt::Key_Left, Qt::ControlModifier, 4, nullptr},
        {u"abc def", 5, Qt::Key_Left, Qt::ControlModifier, 4, nullptr},
        {u"abc def", 3, Qt::Key_End, Qt::NoModifier, 7, nullptr},
        {u"abc def", 3, Qt::Key_Home, Qt::NoModifier, 0, nullptr},
        // Backspace takes one code point, a pair whole; Delete a whole character.
        {u"a\U0001F600", 3, Qt::Key_Backspace, Qt::NoModifier, 1, u"a"},
        {u"e\u0301x", 2, Qt::Key_Backspace, Qt::NoModifier, 1, u"ex"},
        {u"e\u0301x", 0, Qt::Key_Delete, Qt::NoModifier, 0, u"x"},
        {u"abc def", 7, Qt::Key_Backspace, Qt::ControlModifier, 4, u"abc "},
        {u"abc def", 0, Qt::Key_Delete, Qt::ControlModifier, 0, u"def"},
        {u"abc", 0, Qt::Key_Backspace, Qt::NoModifier, 0, nullptr},
        {u"abc", 3, Qt::Key_Delete, Qt::NoModifier, 3, nullptr},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        start(text, c.from);
        QTest::keyClick(&edit, c.key, c.modifiers);
        const QString want = c.after ? QString::fromUtf16(c.after) : text;
        SCOPED_TRACE(text.toStdString() + " from " + std::to_string(c.from));
        EXPECT_EQ(edit.cursorPosition(), c.cursor);
        EXPECT_EQ(edit.text(), want);
        EXPECT_EQ(changes, c.after ? 1 : 0);
    }
}

TEST_F(LineEditTest, TypingSelectionAndTheClipboard) {
    start("", 0);
    QTest::keyClicks(&edit, "12 34");
    EXPECT_EQ(edit.text(), "12 34");
    // Shift+Left twice selects "34"; typing replaces it.
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(edit.selectedText(), "34");
    QTest::keyClick(&edit, Qt::Key_Left);  // on from the cursor, as in Qt's edits
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_FALSE(edit.hasSelectedText());
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "12 ");
    EXPECT_EQ(QApplication::clipboard()->text(), "34");
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "3412 ");
    // Shortcuts with Ctrl type nothing; Return is left to the window.
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&edit, &ret);
    EXPECT_FALSE(ret.isAccepted());
    QTest::keyClick(&edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "3412 ");
}

// Undo steps: typed characters join one step, a cursor move ends it. The
// history holds at most as many characters as the text, or the floor, but
// for the step last made, which always stays, however long.
TEST_F(LineEditTest, TheUndoHistoryCostsWhatTheTextCosts) {
    start("", 0);
    QTest::keyClicks(&edit, "12");
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), "1x2");
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "12");
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "");
    EXPECT_FALSE(edit.isUndoAvailable());
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), "12");

    // A paste of N characters, then all of it typed over by one digit.
    const qsizetype floor = LineEdit::kHistoryFloor;
    struct Case {
        qsizetype length;
        bool undoable;
    } cases[] = {{100, true}, {floor - 1, true}, {floor, true}, {4 * floor, true}};
    for (const Case& c : cases) {
        start("", 0);
        QApplication::clipboard()->setText(QString(c.length, QChar(u'0')));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(edit.text().size(), c.length);
        EXPECT_TRUE(edit.isUndoAvailable());
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_7);
        EXPECT_EQ(edit.text(), "7");
        // The paste's step has gone if the two together outgrow the bound
        // (each entry counts one besides its characters).
        EXPECT_LE(edit.historyLength(), std::max(floor, c.length + 1) + 4) << c.length;
        EXPECT_EQ(edit.isUndoAvailable(), c.undoable) << c.length;
        QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit.text().size(), c.undoable ? c.length : 1) << c.length;
        // And what was undone can be redone, though the text is short again.
        QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(edit.text(), "7") << c.length;
        QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit.text().size(), c.length) << c.length;
    }
    // Many long steps: the oldest go, the history stays bounded, and the
    // last one is still undone whole.
    start("", 0);
    for (int i = 0; i < 5; ++i) {
        QApplication::clipboard()->setText(QString(floor, QChar(u'1' + i)));
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_LE(edit.historyLength(), 2 * floor + 4);
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QString(floor, QChar(u'4')));
}

// Only a window of a long text is laid out: what it shows must be what the
// same characters show in a short text, at both ends and after moving in it.
TEST_F(LineEditTest, ALongTextShowsWhatItsShownPartShowsAlone) {
    const QString tail = "0123456789 abcdefghij 9876543210";
    QString long_(2'000'000, QChar(u'5'));
    long_ += tail;
    const QString short_ = QString(40, QChar(u'5')) + tail;
    // Whole-pixel advances, so that a character's place does not depend on
    // the fractions of those before it; a cursor that does not blink, so that
    // both pictures show it.
    QFont font = edit.font();
    font.setHintingPreference(QFont::PreferFullHinting);
    edit.setFont(font);
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restore = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
    const auto shot = [this](const QString& Text, int Lefts) {
        edit.setText("");    // from the same start: unscrolled
        edit.setText(Text);  // the cursor at the end
        for (int i = 0; i < Lefts; ++i) QTest::keyClick(&edit, Qt::Key_Left);
        return edit.grab().toImage();
    };
    for (int lefts : {0, 3, 40}) {
        SCOPED_TRACE(lefts);
        const QImage alone = shot(short_, lefts);
        EXPECT_EQ(shot(long_, lefts), alone);
    }
    const QString head = tail + QString(40, QChar(u'5'));
    edit.setText("");
    edit.setText(tail + QString(2'000'000, QChar(u'5')));
    QTest::keyClick(&edit, Qt::Key_Home);
    const QImage longHome = edit.grab().toImage();
    edit.setText("");
    edit.setText(head);
    QTest::keyClick(&edit, Qt::Key_Home);
    EXPECT_EQ(longHome, edit.grab().toImage());
    // A window that would start inside a surrogate pair still reaches the end.
    const QString pairTail = QString(40, QChar(u'y')) + "Z";
    edit.setText("");
    edit.setText(QString(1000, QChar(u'x')) + QString::fromUtf16(u"\U0001F600") +
                 QString(4094, QChar(u'y')) + "Z");
    const QImage pairEnd = edit.grab().toImage();
    edit.setText("");
    edit.setText(pairTail);
    EXPECT_EQ(pairEnd, edit.grab().toImage());
    // The middle: a cursor a million characters in is still drawn on the line.
    edit.setText(long_);
    edit.setCursorPosition(1'000'000);
    const QRect cursor = edit.cursorRect();
    EXPECT_TRUE(edit.lineRect().adjusted(-2, 0, 2, 0).contains(cursor.center()))
        << cursor.x() << " outside " << edit.lineRect().x() << "+" << edit.lineRect().width();
}

// A grapheme cluster across the edge of the laid-out window is drawn whole,
// and the window covers the line however many of its characters take no
// room: a long cluster (its marks take none) seen from the text's end looks
// as in Qt's edit, which lays out all of the text.
TEST_F(LineEditTest, ALongClusterAndWhatStandsBeforeItAreDrawnAsInQtsEdit) {
    QLineEdit ref;
    ref.setMaxLength(INT_MAX);
    ref.resize(edit.size());
    ref.show();
    ref.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ref));
    ref.setFocus();
    QFont font = edit.font();
    font.setHintingPreference(QFont::PreferFullHinting);
    edit.setFont(font);
    ref.setFont(font);
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restore = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
    const QString tail = QString(5, QChar(u'y'));
    for (qsizetype marks : {LineEdit::kMinimumWindow - 10, LineEdit::kMinimumWindow + 100,
                            LineEdit::kWindowLength - 100, 3 * LineEdit::kWindowLength}) {
        SCOPED_TRACE(marks);
        const QString text =
            QString(3000, QChar(u'x')) + "a" + QString(marks, QChar(0x0301)) + tail;
        ref.setText(text);  // the cursor at the end
        const QImage expected = ref.grab().toImage();
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        edit.setText(text);
        EXPECT_EQ(edit.grab().toImage(), expected);
        ref.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ref));
    }
}

// The laid-out window's edges fall between grapheme clusters, as the whole
// text has them, wherever the cursor takes the window.
TEST_F(LineEditTest, TheLaidOutWindowNeverCutsACluster) {
    const char16_t* clusters[] = {u"e\u0301",
                                  u"\U0001F469\u200D\U0001F469\u200D\U0001F467",
                                  u"\u1100\u1161\u11A8",
                                  u"\U0001F1E9\U0001F1EA",
                                  u"\u0915\u094D\u0937",
                                  u"a\u0301\u0302\u0303\u0304"};
    for (const char16_t* cluster : clusters) {
        QString text;
        for (int i = 0; text.size() < 3 * LineEdit::kWindowLength; ++i)
            text += i % 7 == 3 ? QStringLiteral(" ") : QString::fromUtf16(cluster);
        edit.setText(text);
        QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype at = 0; at <= text.size(); at += 97) {
            whole.setPosition(at);
            if (!whole.isAtBoundary()) whole.toNextBoundary();
            edit.setCursorPosition(whole.position());
            const auto [from, to] = platform::LineEditProbe::window(edit);
            whole.setPosition(from);
            const bool fromOk = whole.isAtBoundary();
            whole.setPosition(to);
            EXPECT_TRUE(fromOk && whole.isAtBoundary())
                << "cluster " << QString::fromUtf16(cluster).toStdString() << ", cursor "
                << edit.cursorPosition() << ": window [" << from << ", " << to << ")";
        }
    }
}

TEST_F(LineEditTest, TheMouseSetsTheCursorAndSelects) {
    start("abc def ghi", 0);
    const QRect line = edit.lineRect();
    const auto xOf = [&](const char* Before) {
        return line.x() + edit.fontMetrics().horizontalAdvance(QString::fromLatin1(Before));
    };
    const int y = line.center().y();
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(xOf("abc d") + 1, y));
    EXPECT_EQ(edit.cursorPosition(), 5);
    QTest::mousePress(&edit, Qt::LeftButton, {}, QPoint(xOf("a"), y));
    QTest::mouseMove(&edit, QPoint(xOf("abc def"), y));
    QTest::mouseRelease(&edit, Qt::LeftButton, {}, QPoint(xOf("abc def"), y));
    EXPECT_EQ(edit.selectedText(), "bc def");
    QTest::mouseDClick(&edit, Qt::LeftButton, {}, QPoint(xOf("abc de"), y));
    EXPECT_EQ(edit.selectedText(), "def");
    QTest::mousePress(&edit, Qt::LeftButton, {}, QPoint(xOf("abc de"), y));
    EXPECT_EQ(edit.selectedText(), "abc def ghi");  // the third click
    QTest::mouseRelease(&edit, Qt::LeftButton, {}, QPoint(xOf("abc de"), y));
    EXPECT_EQ(changes, 0);
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // no third click next

    // A double click on the right half of a word's last letter takes that word.
    const int lastF = xOf("abc de") + 3 * edit.fontMetrics().horizontalAdvance(u'f') / 4;
    QTest::mouseDClick(&edit, Qt::LeftButton, {}, QPoint(lastF, y));
    EXPECT_EQ(edit.selectedText(), "def");
    QTest::qWait(QApplication::doubleClickInterval() + 50);

    // Held after the double click, the button drags the selection on.
    const auto send = [this](QEvent::Type Type, QPoint At, Qt::MouseButtons Held) {
        QMouseEvent event(Type, At, edit.mapToGlobal(At),
                          Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held,
                          Qt::NoModifier);
        QApplication::sendEvent(&edit, &event);
    };
    const QPoint onDef(xOf("abc de"), y), end(xOf("abc def ghi"), y);
    send(QEvent::MouseButtonPress, onDef, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, onDef, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, onDef, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    EXPECT_EQ(edit.selectedText(), "def ghi");
    QTest::qWait(QApplication::doubleClickInterval() + 50);

    // A word longer than any piece looked at is taken whole.
    start(QString(10'000, QChar(u'a')) + " b", 0);
    QTest::mouseDClick(&edit, Qt::LeftButton, {}, QPoint(xOf("aa"), y));
    EXPECT_EQ(edit.selectedText().size(), 10'000);
}

// Ctrl+arrows over runs longer than the pieces the text is looked at in, and
// right-to-left text, where the arrows follow the screen.
TEST_F(LineEditTest, WordsAcrossLongRunsAndRightToLeftText) {
    struct Case {
        QString text;
        qsizetype from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qsizetype cursor;
    } cases[] = {
        {"a" + QString(255, u' ') + "foo bar", 0, Qt::Key_Right, Qt::ControlModifier, 256},
        {"foo" + QString(253, u' ') + "bar" + QString(300, u' '), 512, Qt::Key_Left,
         Qt::ControlModifier, 256},
        {"x" + QString(5000, u' ') + "y", 0, Qt::Key_Right, Qt::ControlModifier, 5001},
        {"x" + QString(5000, u' ') + "y", 5002, Qt::Key_Left, Qt::ControlModifier, 5001},
        // Words longer than the levels of the breaks' index reach in one step.
        {"a," + QString(300'000, u'7') + " b", 2, Qt::Key_Right, Qt::ControlModifier, 300'003},
        {"a," + QString(300'000, u'7') + " b", 300'002, Qt::Key_Left, Qt::ControlModifier, 2},
        {QString(300'000, u'7') + ".", 300'000, Qt::Key_Left, Qt::ControlModifier, 0},
        {"." + QString(300'000, u'7'), 1, Qt::Key_Right, Qt::ControlModifier, 300'001},
        {QString::fromUtf16(u"שלום עולם"), 0, Qt::Key_Right, Qt::NoModifier, 0},
        {QString::fromUtf16(u"שלום עולם"), 0, Qt::Key_Left, Qt::NoModifier, 1},
        {QString::fromUtf16(u"שלום עולם"), 0, Qt::Key_Left, Qt::ControlModifier, 5},
    };
    for (const Case& c : cases) {
        start(c.text, c.from);
        QTest::keyClick(&edit, c.key, c.modifiers);
        EXPECT_EQ(edit.cursorPosition(), c.cursor)
            << c.text.left(12).toStdString() << " from " << c.from;
    }
    // A break typed into a long run, then taken out again, is found at once.
    start(QString(300'000, u'7'), 150'000);
    QTest::keyClick(&edit, Qt::Key_Space);
    edit.setCursorPosition(300'001);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(edit.cursorPosition(), 150'001);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    edit.setCursorPosition(300'000);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(edit.cursorPosition(), 0);
    // Ctrl+Backspace takes one word, however far the one before it lies.
    start("foo" + QString(253, u' ') + "bar", 259);
    QTest::keyClick(&edit, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "foo" + QString(253, u' '));
    // A right-to-left text that fits stands at the right, its start there.
    start(QString::fromUtf16(u"שלום"), 0);
    EXPECT_GE(edit.cursorRect().center().x(), edit.lineRect().right() - 4);
    start("abcd", 0);
    EXPECT_LE(edit.cursorRect().center().x(), edit.lineRect().left() + 4);
}

// A selection made by any means is shown and told at once, the cursor where
// it was or not.
// The button held on the selection, without a move, begins a drag of it
// once the drag time is up, as in Qt's edits with dragging enabled (what a
// drag offers, and presses off the selection, are compared in
// line_edit_diff_test).
TEST_F(LineEditTest, HoldingTheButtonOnTheSelectionDragsIt) {
    // The drag is the one object an edit makes for itself meanwhile; the
    // offscreen platform ends it at once.
    struct MadeSeen final : QObject {
        int made = 0;
        bool eventFilter(QObject*, QEvent* Event) override {
            if (Event->type() == QEvent::ChildAdded) ++made;
            return false;
        }
    };
    QLineEdit ref;
    ref.setDragEnabled(true);
    ref.resize(edit.size());
    const int y = edit.height() / 2, onSelection = edit.lineRect().x() + 4;
    for (QWidget* e : {static_cast<QWidget*>(&ref), static_cast<QWidget*>(&edit)}) {
        SCOPED_TRACE(e == &ref ? "Qt's edit" : "ours");
        ref.setText("abc def");
        ref.setSelection(0, 3);
        start("abc def", 0);
        edit.setSelection(0, 3);
        MadeSeen seen;
        e->installEventFilter(&seen);
        QTest::mousePress(e, Qt::LeftButton, {}, QPoint(onSelection, y));
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.made > 0; }, 5000));
        QTest::mouseRelease(e, Qt::LeftButton, {}, QPoint(onSelection, y));
        e->removeEventFilter(&seen);
    }
}

// Text dragged in from elsewhere: while it is over the edit, unfocused, the
// cursor is drawn where it would go (the drop caret); dropped, it goes there
// as one undoable step, as in Qt's edits.
TEST_F(LineEditTest, TextDraggedInShowsWhereItGoesAndIsDropped) {
    start("abc def", 7);
    edit.clearFocus();
    ASSERT_FALSE(edit.hasFocus());
    const QImage before = edit.grab().toImage();
    QMimeData mime;
    mime.setText("xyz");
    const QPoint at(edit.lineRect().x() + 1, edit.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(edit.cursorPosition(), 0);
    const QImage over = edit.grab().toImage();
    const int x = edit.cursorRect().center().x();
    int changed = 0;
    for (int y = edit.lineRect().top(); y <= edit.lineRect().bottom(); ++y)
        if (over.pixel(x, y) != before.pixel(x, y)) ++changed;
    EXPECT_GT(changed, edit.lineRect().height() / 2) << "no drop caret at x " << x;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(edit.text(), "xyzabc def");
    EXPECT_EQ(changes, 1);
    edit.undo();
    EXPECT_EQ(edit.text(), "abc def");
    // Something that is not text is refused.
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    QDragEnterEvent refused(at, Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(LineEditTest, ASelectionIsShownWhereverTheCursorIs) {
    start("hello world", 11);
    test_support::PaintCounter paints(&edit);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(test_support::waitFor([&] { return paints.paints > 0; }, 1000));
    EXPECT_EQ(edit.selectedText(), "hello world");
    start("hello world", 5);
    paints.paints = 0;
    edit.setSelection(0, 5);
    EXPECT_TRUE(test_support::waitFor([&] { return paints.paints > 0; }, 1000));
    EXPECT_EQ(edit.selectedText(), "hello");
    edit.setSelection(5, -100);  // backwards, past the start
    EXPECT_EQ(edit.selectedText(), "hello");
    EXPECT_EQ(edit.cursorPosition(), 0);
}

TEST_F(LineEditTest, AnInputMethodComposesThenCommits) {
    start("12", 2);
    QInputMethodEvent compose("x", {{QInputMethodEvent::Cursor, 1, 1, {}}});
    QApplication::sendEvent(&edit, &compose);
    EXPECT_EQ(edit.text(), "12");  // a preedit is shown, not held
    EXPECT_EQ(changes, 0);
    QInputMethodEvent commit;
    commit.setCommitString("3");
    QApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(edit.text(), "123");
    EXPECT_EQ(changes, 1);
    // A replacement relative to the cursor: the input method corrects "23".
    QInputMethodEvent correct;
    correct.setCommitString("9", -2, 2);
    QApplication::sendEvent(&edit, &correct);
    EXPECT_EQ(edit.text(), "19");
    EXPECT_EQ(edit.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    // A selection it asks for counts from the start of the surrounding text.
    start(QString(3000, QChar(u'a')), 2000);
    const int at = edit.inputMethodQuery(Qt::ImCursorPosition).toInt();
    QInputMethodEvent select("", {{QInputMethodEvent::Selection, at - 2, 2, {}}});
    QApplication::sendEvent(&edit, &select);
    EXPECT_EQ(edit.selectionStart(), 1998);
    EXPECT_EQ(edit.selectionEnd(), 2000);
    // It is told of each move and change; formats past its text are cut.
    QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
    start("abc", 3);
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClicks(&edit, "d");
    EXPECT_GE(moved.count(), 2);
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QInputMethodEvent wide("pre", {{QInputMethodEvent::TextFormat, 1, INT_MAX, underline},
                                   {QInputMethodEvent::TextFormat, INT_MAX - 1, 5, underline}});
    QApplication::sendEvent(&edit, &wide);
    edit.grab();
    EXPECT_EQ(edit.text(), "abdc");
    // Of a long text it is given a window around the cursor, not the whole.
    edit.setText(QString(1'000'000, QChar(u'0')));
    EXPECT_LE(edit.inputMethodQuery(Qt::ImSurroundingText).toString().size(), 2048);
    EXPECT_EQ(edit.inputMethodQuery(Qt::ImAbsolutePosition).toInt(), 1'000'000);
}

TEST_F(LineEditTest, AssistiveTechnologyReadsAndEditsTheText) {
    start("12 34", 5);
    edit.setAccessibleName("Шаг");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_EQ(a->text(QAccessible::Name), "Шаг");
    EXPECT_EQ(a->text(QAccessible::Value), "12 34");
    EXPECT_TRUE(a->state().editable);
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 5);
    EXPECT_EQ(text->cursorPosition(), 5);
    EXPECT_EQ(text->text(1, 4), "2 3");
    text->setSelection(0, 0, 2);
    EXPECT_EQ(edit.selectedText(), "12");
    EXPECT_EQ(text->selectionCount(), 1);
    const QRect first = text->characterRect(0);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(text->offsetAtPoint(first.center()), 0);
    QAccessibleEditableTextInterface* editable = a->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    editable->replaceText(0, 2, "7");
    EXPECT_EQ(edit.text(), "7 34");
    EXPECT_EQ(changes, 1);
    editable->insertText(100, "!");  // past the end: at the end
    EXPECT_EQ(edit.text(), "7 34!");

    // Units of text around an offset, found near it, at the ends too.
    start("alpha beta gamma", 0);
    struct Unit {
        int offset;
        QAccessible::TextBoundaryType type;
        int which;  // -1 before, 0 at, 1 after
        QString text;
        int start, end;
    } units[] = {
        {7, QAccessible::WordBoundary, 0, "beta", 6, 10},
        {7, QAccessible::WordBoundary, 1, " ", 10, 11},
        {7, QAccessible::WordBoundary, -1, " ", 5, 6},
        {0, QAccessible::CharBoundary, 0, "a", 0, 1},
        {16, QAccessible::WordBoundary, 0, "gamma", 11, 16},
        {16, QAccessible::WordBoundary, 1, "", 16, 16},
        {0, QAccessible::WordBoundary, -1, "", 0, 0},
        {3, QAccessible::LineBoundary, 0, "alpha beta gamma", 0, 16},
    };
    for (const Unit& u : units) {
        int from = -1, to = -1;
        const QString got = u.which < 0   ? text->textBeforeOffset(u.offset, u.type, &from, &to)
                            : u.which > 0 ? text->textAfterOffset(u.offset, u.type, &from, &to)
                                          : text->textAtOffset(u.offset, u.type, &from, &to);
        EXPECT_EQ(got, u.text) << u.offset << " " << u.which;
        EXPECT_EQ(from, u.start) << u.offset << " " << u.which;
        EXPECT_EQ(to, u.end) << u.offset << " " << u.which;
    }
    // In twenty million characters a word is found without reading them all,
    // and a point far off the line is answered.
    QString words;
    for (int i = 0; i < 6'666'667; ++i) words += QStringLiteral("ab ");
    start(words, 0);
    int from = 0, to = 0;
    EXPECT_EQ(text->textAtOffset(10'000'000, QAccessible::WordBoundary, &from, &to), "ab");
    EXPECT_EQ(from, 9'999'999);
    EXPECT_EQ(to, 10'000'001);
    const int far = text->offsetAtPoint(QPoint(INT_MIN, INT_MIN));
    EXPECT_GE(far, 0);
    EXPECT_LE(far, text->characterCount());
}

TEST_F(LineEditTest, TheContextMenuOffersWhatCanBeDone) {
    start("12", 2);
    QApplication::clipboard()->setText("5");
    const auto menuActions = [this] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                edit.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&edit, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        std::vector<std::pair<QString, bool>> actions;
        if (!menu) return actions;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                actions.emplace_back(action->text().section(u'\t', 0, 0), action->isEnabled());
        menu->close();
        return actions;
    };
    const auto tr = [](const char* Text) { return QCoreApplication::translate("QLineEdit", Text); };
    using Actions = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(menuActions(), (Actions{{tr("&Undo"), false},
                                      {tr("&Redo"), false},
                                      {tr("Cu&t"), false},
                                      {tr("&Copy"), false},
                                      {tr("&Paste"), true},
                                      {tr("Delete"), false},
                                      {tr("Select All"), true}}));
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_3);
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(menuActions(), (Actions{{tr("&Undo"), true},
                                      {tr("&Redo"), false},
                                      {tr("Cu&t"), true},
                                      {tr("&Copy"), true},
                                      {tr("&Paste"), true},
                                      {tr("Delete"), true},
                                      {tr("Select All"), false}}));
}

}  // namespace
