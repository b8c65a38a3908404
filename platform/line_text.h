// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// What a single-line edit holds, without the widget that shows it: the text,
// the cursor and selection, where words and characters end, and the bounded
// undo history, with the edits a user makes, taken as Qt's line edits take
// them. It needs only Qt Core; the widget is told of each change.
#pragma once

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <deque>
#include <vector>

namespace platform {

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

class LineText {
  public:
    // What the one who shows the text is told.
    class Observer {
      public:
        virtual ~Observer() = default;
        // The cursor or selection is about to change (a composition ends).
        virtual void selectionChanging() {}
        // Selected text is about to be deleted.
        virtual void selectionRemoving() {}
        // Removed at Position gave way to Inserted; the cursor is after it.
        virtual void replaced(qsizetype Position, const QString& Removed, const QString& Inserted) {
            (void)Position, (void)Removed, (void)Inserted;
        }
        // The cursor or selection moved, the text unchanged.
        virtual void selected(qsizetype OldCursor, qsizetype OldAnchor) {
            (void)OldCursor, (void)OldAnchor;
        }
        // The text changed: once for an edit of many parts, at its end.
        virtual void textChanged() {}
    };

    explicit LineText(Observer* Watcher = nullptr) : observer_(Watcher) {}

    const QString& text() const { return text_; }
    qsizetype size() const { return text_.size(); }
    qsizetype cursor() const { return cursor_; }
    qsizetype anchor() const { return anchor_; }
    bool hasSelectedText() const { return cursor_ != anchor_; }
    qsizetype selectionStart() const { return std::min(cursor_, anchor_); }
    qsizetype selectionEnd() const { return std::max(cursor_, anchor_); }
    QString selectedText() const;
    // The direction of the text, from its first strong character.
    bool rightToLeft() const { return rightToLeft_; }

    // Replaces the whole text, puts the cursor at its end and clears the
    // undo history, as a program's own change does.
    void setText(const QString& Value);
    // A place past the end moves nothing, one before the start goes to it,
    // as in Qt's edits.
    void setCursorPosition(qsizetype Position);
    // A start outside the text selects nothing, as in Qt's edits.
    void setSelection(qsizetype Start, qsizetype Length);
    void selectAll();
    void deselect() { select(cursor_, cursor_); }
    // Sets the selection (Anchor to Cursor), kept inside the text.
    void select(qsizetype Anchor, qsizetype Cursor);
    // A move of the cursor ends the step being typed; Mark keeps the anchor.
    void moveCursor(qsizetype Position, bool Mark);

    // The edits a user makes, each a step (or part of one) of the history.
    // Replaces the selection (or inserts at the cursor) as typing does.
    void insert(const QString& Value);
    // Delete: the selection, else the whole character after the cursor.
    void deleteForward();
    // Backspace: the selection, else one code point.
    void backspace();
    // The selection, if any.
    void deleteSelection();
    // Ctrl+Delete and Ctrl+Backspace.
    void deleteToWordEdge(bool Forward);
    // A paste: Value in place of the selection, a step of its own.
    void paste(const QString& Value);
    void undo();
    void redo();
    bool isUndoAvailable() const { return undoState_ > 0; }
    bool isRedoAvailable() const { return undoState_ < history_.size(); }
    // The next entry begins a new step.
    void separate() { separator_ = true; }

    // The parts the edits above are made of, for an edit of its own (an
    // input method's): the history is trimmed by trimHistory() at its end.
    void insertText(const QString& Value);
    void removeSelectedText();
    void trimHistory();
    // Sets the cursor and anchor and tells no one: within an edit of many
    // parts, where what follows tells.
    void place(qsizetype Anchor, qsizetype Cursor);
    // Within an edit of more than one part, the text's change is told once,
    // at its end.
    void beginBatch() { ++batch_; }
    void endBatch();

    // The undo history keeps at most this many characters, or as many as the
    // text holds if it holds more; the oldest steps go first, but never the
    // step just made or just undone. So a long text replaced by a short one
    // leaves no long step behind, while ordinary editing keeps its whole
    // history.
    static constexpr qsizetype kHistoryFloor = 1 << 16;
    qsizetype historyLength() const { return historyLength_; }

    // Where the cursor goes by keys: whole grapheme clusters of any length,
    // and words as Qt's edits find them.
    qsizetype nextCursorPosition(qsizetype From) const { return graphemeBoundary(From, true); }
    qsizetype previousCursorPosition(qsizetype From) const { return graphemeBoundary(From, false); }
    qsizetype nextWord(qsizetype From) const;
    qsizetype previousWord(qsizetype From) const;
    // The word a click at Position is on, without the spaces after it.
    std::pair<qsizetype, qsizetype> wordAt(qsizetype Position) const;
    // The nearest Unicode word boundary after From (Forward) or before it
    // whose reasons include Wanted (any where Wanted is empty).
    qsizetype wordBoundary(qsizetype From, bool Forward,
                           QTextBoundaryFinder::BoundaryReasons Wanted) const;
    // The grapheme boundary at or before (Back) or at or after At, looked
    // for within Reach characters on each side; -1 if none is as near.
    qsizetype clusterEdge(qsizetype At, bool Back, qsizetype Reach) const;

  private:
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
    void deleteCharacter();
    void removeCharacterBefore();
    void addCommand(Command Entry);
    bool undoStopsAt(size_t State) const;
    bool redoStopsAt(size_t State) const;
    void dropHistory(size_t From, size_t To);
    qsizetype graphemeBoundary(qsizetype From, bool Forward) const;
    qsizetype wordRunEnd(qsizetype From) const;
    qsizetype wordRunStart(qsizetype From) const;

    Observer* observer_;
    QString text_;
    WordBreaks breaks_;
    bool rightToLeft_ = false;
    qsizetype cursor_ = 0, anchor_ = 0;

    // The history and how much of it is done: entries from undoState_ on are
    // undone ones, to be redone.
    std::deque<Command> history_;
    size_t undoState_ = 0;
    qsizetype historyLength_ = 0;
    bool separator_ = false;  // the next entry begins a new step
    int batch_ = 0;
    bool batchChanged_ = false;
};

}  // namespace platform
