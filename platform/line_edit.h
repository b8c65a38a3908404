// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A single-line text edit whose cost follows the text it holds now, however
// long: only the part around the cursor is laid out and drawn, and the undo
// history is bounded by the text's own length. It behaves as the desktop's
// line edits do: the style's panel, a blinking cursor, selection by mouse and
// keys, the clipboard and the X11 selection, the standard context menu in the
// user's language, input methods and assistive technology.
#pragma once

#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

class QAccessibleInterface;
class QStyleOptionFrame;

namespace platform {

// Assistive technology's view of a line edit: editable text. A factory for
// QAccessible, installed by the application object.
QAccessibleInterface* AccessibleLineEdit(const QString& ClassName, QObject* Object);

// Where a text's words break for keys and double clicks (a space or one of
// the punctuation marks that part words, as Qt's line edits judge them), one
// bit a character, and above that levels of one bit for each 64 below telling
// whether any is set: the next break past a run of any length is found in a
// few steps a level. Kept in step with each change, at a cost of about one
// bit a character.
class WordBreaks {
  public:
    // Text is the text after its Removed characters at Position gave way to
    // Inserted ones.
    void replace(const QString& Text, qsizetype Position, qsizetype Removed, qsizetype Inserted);
    // The first break at or after From, or Size if none.
    qsizetype next(qsizetype From, qsizetype Size) const;
    // The last break before From, or -1 if none.
    qsizetype previous(qsizetype From) const;

  private:
    qsizetype nextAt(size_t Level, qsizetype From) const;
    qsizetype previousAt(size_t Level, qsizetype From) const;
    std::vector<std::vector<quint64>> levels_;  // [0]: a bit a character
};

class LineEdit final : public QWidget {
  public:
    explicit LineEdit(QWidget* Parent = nullptr);
    ~LineEdit() override;

    const QString& text() const { return text_; }
    // Replaces the whole text, puts the cursor at its end and clears the
    // undo history, as a program's own change does.
    void setText(const QString& Value);

    qsizetype cursorPosition() const { return cursor_; }
    void setCursorPosition(qsizetype Position);
    bool hasSelectedText() const { return cursor_ != anchor_; }
    QString selectedText() const;
    qsizetype selectionStart() const { return std::min(cursor_, anchor_); }
    qsizetype selectionEnd() const { return std::max(cursor_, anchor_); }
    void setSelection(qsizetype Start, qsizetype Length);
    void selectAll();
    void deselect();

    // Replaces the selection (or inserts at the cursor) as typing does.
    void insert(const QString& Value);
    void cut();
    void copy() const;
    void paste();
    void undo();
    void redo();
    bool isUndoAvailable() const { return undoState_ > 0; }
    bool isRedoAvailable() const { return undoState_ < history_.size(); }

    // Called after every change of the text, however it is made.
    std::function<void()> onTextChanged;

    // The text laid out at once: all of a short text, else a window around
    // the cursor four times as long as the line can show of the font's
    // narrowest characters, but at least kMinimumWindow and at most
    // kWindowLength characters. So a jump in a long text costs what the
    // field shows, not what it holds.
    static constexpr qsizetype kWindowLength = 4096;
    static constexpr qsizetype kMinimumWindow = 512;
    qsizetype windowFor() const;
    // The undo history keeps at most this many characters, or as many as the
    // text holds if it holds more; the oldest steps go first. So a long text
    // replaced by a short one leaves no long step behind, while ordinary
    // editing keeps its whole history.
    static constexpr qsizetype kHistoryFloor = 1 << 16;

    // Where the text's line is drawn, and the cursor's place on the screen
    // (for tests and input methods).
    QRect lineRect() const;
    QRect cursorRect() const;
    qsizetype historyLength() const { return historyLength_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

  protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dragLeaveEvent(QDragLeaveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;

  private:
    friend class LineEditAccessible;

    // One entry of the undo history, kept as Qt's line edits keep theirs, so
    // that undo takes the same steps and leaves the same selection: runs of
    // characters inserted, removed by Backspace or Delete or with a selection,
    // the selection a removal took, and separators where the cursor moved.
    // An undo or redo takes entries until one of another kind would begin a
    // new step (see undoStopsAt and redoStopsAt).
    struct Command {
        enum Type {
            Separator,
            Insert,
            Remove,
            Delete,
            RemoveSelection,
            DeleteSelection,
            SetSelection
        } type;
        qsizetype position;  // of the text; of the cursor for the last two
        QString text;
        qsizetype selectionStart = 0, selectionEnd = 0;
    };

    // The one way the text changes: Length characters at Position give way to
    // Value; the cursor goes after it. Returns what was removed.
    QString replace(qsizetype Position, qsizetype Length, const QString& Value);
    // Edits as Qt's line edits make them, each recorded in the history.
    void insertText(const QString& Value);
    void removeSelectedText();
    void deleteCharacter();
    void backspace();
    void addCommand(Command Entry);
    void separate() { separator_ = true; }
    bool undoStopsAt(size_t State) const;
    bool redoStopsAt(size_t State) const;
    void dropHistory(size_t From, size_t To);
    void trimHistory();
    void changed(qsizetype Position, const QString& Removed, const QString& Inserted);

    void moveCursor(qsizetype Position, bool Mark);
    // Sets the selection (Anchor to Cursor) and what goes with it: the
    // screen, the blink, input methods and assistive technology.
    void select(qsizetype Anchor, qsizetype Cursor);
    qsizetype nextCursorPosition(qsizetype From) const;
    qsizetype previousCursorPosition(qsizetype From) const;
    qsizetype graphemeBoundary(qsizetype From, bool Forward) const;
    qsizetype wordBoundary(qsizetype From, bool Forward,
                           QTextBoundaryFinder::BoundaryReasons Wanted) const;
    qsizetype wordRunEnd(qsizetype From) const;
    qsizetype wordRunStart(qsizetype From) const;
    qsizetype nextWord(qsizetype From) const;
    qsizetype previousWord(qsizetype From) const;
    void selectWordAt(qsizetype Position);
    qsizetype positionAt(QPoint Point,
                         QTextLine::CursorPosition Mode = QTextLine::CursorBetweenCharacters);
    void deleteToWordEdge(bool Forward);
    bool rightToLeft() const;

    bool handleKey(QKeyEvent* Event);
    bool isAcceptableInput(const QKeyEvent* Event) const;
    void copyToSelection() const;
    void withClipboardText(QClipboard::Mode Mode, std::function<void(const QString&)> Use);

    void initStyleOption(QStyleOptionFrame* Option) const;
    QRect contentsRectForText() const;
    // Lays out the window around the cursor afresh where needed.
    void ensureLayout();
    void invalidateLayout() { layoutValid_ = spareValid_ = false; }
    qreal cursorX();
    void ensureCursorVisible();
    void restartBlink();
    void stopBlink();
    void updateCursor();
    void notifyAccessibleCursor();

    QString text_;
    WordBreaks breaks_;
    bool rightToLeft_ = false;  // the text's direction, from its start
    qsizetype cursor_ = 0, anchor_ = 0;
    QString preedit_;
    int preeditCursor_ = 0;
    bool preeditHidesCursor_ = false;
    QList<QTextLayout::FormatRange> preeditFormats_;

    // The laid-out window [windowStart_, windowStart_ + windowLength_) of the
    // text, and how far the line is scrolled in it, in pixels.
    std::unique_ptr<QTextLayout> layout_;
    // The window laid out before, kept while the text stays as it is: a jump
    // back there (Ctrl+Home, then Ctrl+End) lays nothing out.
    std::unique_ptr<QTextLayout> spare_;
    qsizetype spareStart_ = 0, spareLength_ = 0;
    bool spareValid_ = false;
    std::unique_ptr<QTextLayout> newLayout() const;
    void keepLineInPlace(qreal ShownAt, qsizetype ShownCursor);
    bool layoutValid_ = false;
    qsizetype windowStart_ = 0, windowLength_ = 0;
    qreal scroll_ = 0;
    // Where the cursor was last shown (its x on the line, and its place in
    // the text), kept when the window moves.
    qreal cursorScreenX_ = 0;
    qsizetype shownCursor_ = 0;

    // The history and how much of it is done: entries from undoState_ on are
    // undone ones, to be redone.
    std::deque<Command> history_;
    size_t undoState_ = 0;
    qsizetype historyLength_ = 0;
    bool separator_ = false;  // the next entry begins a new step
    // Within an edit of more than one part (an undo, typing over a
    // selection): the text's change is told once, at its end.
    int batch_ = 0;
    bool batchChanged_ = false;
    void beginBatch() { ++batch_; }
    void endBatch();

    QBasicTimer blink_;
    bool cursorShown_ = false;
    bool selecting_ = false;
    // A press in the selection, which a move makes a drag; the drop caret.
    void dragSelection();
    QPoint dragFrom_;
    bool dragPending_ = false;
    bool dropCaret_ = false;
    QBasicTimer tripleClick_;
    QPoint tripleClickPoint_;
};

}  // namespace platform
