// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A single-line text edit whose cost follows the text it holds now, however
// long: only the part around the cursor is laid out and drawn. What it holds
// and its bounded undo history are a LineText (line_text.h); this widget
// shows them and takes the user's input, as the desktop's line edits do: the
// style's panel, a blinking cursor, selection by mouse and keys, the
// clipboard and the X11 selection, drag and drop, the standard context menu
// in the user's language and input methods. Assistive technology reads it
// through line_edit_accessible.h.
#pragma once

#include <QBasicTimer>
#include <QClipboard>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/line_text.h"

class QStyleOptionFrame;

namespace platform {

class LineEdit final : public QWidget, private LineText::Observer {
  public:
    explicit LineEdit(QWidget* Parent = nullptr);
    ~LineEdit() override;

    const QString& text() const { return line_.text(); }
    // Replaces the whole text, puts the cursor at its end and clears the
    // undo history, as a program's own change does.
    void setText(const QString& Value) { line_.setText(Value); }

    qsizetype cursorPosition() const { return line_.cursor(); }
    void setCursorPosition(qsizetype Position) { line_.setCursorPosition(Position); }
    bool hasSelectedText() const { return line_.hasSelectedText(); }
    QString selectedText() const { return line_.selectedText(); }
    qsizetype selectionStart() const { return line_.selectionStart(); }
    qsizetype selectionEnd() const { return line_.selectionEnd(); }
    void setSelection(qsizetype Start, qsizetype Length) { line_.setSelection(Start, Length); }
    void selectAll() { line_.selectAll(); }
    void deselect() { line_.deselect(); }

    // Replaces the selection (or inserts at the cursor) as typing does.
    void insert(const QString& Value) { line_.insert(Value); }
    void cut();
    void copy() const;
    void paste();
    void undo() { line_.undo(); }
    void redo() { line_.redo(); }
    bool isUndoAvailable() const { return line_.isUndoAvailable(); }
    bool isRedoAvailable() const { return line_.isRedoAvailable(); }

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
    static constexpr qsizetype kHistoryFloor = LineText::kHistoryFloor;

    // Where the text's line is drawn, and the cursor's place on the screen
    // (for tests and input methods).
    QRect lineRect() const;
    QRect cursorRect() const;
    qsizetype historyLength() const { return line_.historyLength(); }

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
    friend class LineEditProbe;  // the tests' look at the laid-out window

    // What the text tells.
    void selectionChanging() override;
    void selectionRemoving() override;
    void replaced(qsizetype Position, const QString& Removed, const QString& Inserted) override;
    void selected(qsizetype OldCursor, qsizetype OldAnchor) override;
    void textChanged() override;

    qsizetype positionAt(QPoint Point,
                         QTextLine::CursorPosition Mode = QTextLine::CursorBetweenCharacters);

    bool handleKey(QKeyEvent* Event);
    bool isAcceptableInput(const QKeyEvent* Event) const;
    void copyToSelection() const;
    void withClipboardText(QClipboard::Mode Mode, std::function<void(const QString&)> Use);

    void initStyleOption(QStyleOptionFrame* Option) const;
    QRect contentsRectForText() const;
    // Lays out the window around the cursor afresh where needed.
    void ensureLayout();
    qsizetype spacingWalk(qsizetype From, qsizetype Count, bool Back, qsizetype Bound,
                          qsizetype* To = nullptr) const;
    void invalidateLayout() { layoutValid_ = spareValid_ = false; }
    qreal cursorX();
    void ensureCursorVisible();
    void restartBlink();
    void stopBlink();
    void updateCursor();
    void notifyAccessibleCursor();

    LineText line_{this};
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
    qsizetype windowSize_ = 0;  // the length wanted when it was laid out
    qreal scroll_ = 0;
    // Where the cursor was last shown (its x on the line, and its place in
    // the text), kept when the window moves.
    qreal cursorScreenX_ = 0;
    qsizetype shownCursor_ = 0;

    QBasicTimer blink_;
    bool cursorShown_ = false;
    bool selecting_ = false;
    // A press in the selection, which a move or the drag time makes a drag;
    // the drop caret.
    void dragSelection();
    QPoint dragFrom_;
    QBasicTimer dragTimer_;
    bool dropCaret_ = false;
    QBasicTimer tripleClick_;
    QPoint tripleClickPoint_;
};

}  // namespace platform
