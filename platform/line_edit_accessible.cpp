// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The line edit as a screen reader reads and edits it: the text, the cursor,
// the selection, the units of text around an offset and the place of each
// shown character.
#include "platform/line_edit_accessible.h"

#include <QAccessibleWidget>
#include <algorithm>
#include <climits>

#include "platform/line_edit.h"

namespace platform {

namespace {

// Offsets from a screen reader may lie outside the text. They go to the nearest end: with Size 5,
// -1 becomes 0 and 9 becomes 5. Size itself stays, being the place after the last character.
qsizetype clampTo(qsizetype Value, qsizetype Size) { return std::clamp<qsizetype>(Value, 0, Size); }

// Qt's accessibility calls count in int, strings in qsizetype. A larger value stops at INT_MAX
// instead of wrapping round to a negative offset.
int toInt(qsizetype Value) { return static_cast<int>(std::min<qsizetype>(Value, INT_MAX)); }

}  // namespace

// What a screen reader reads and edits: the text, the cursor, the selection
// and the place of each shown character.
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
  public:
    explicit LineEditAccessible(LineEdit* Edit)
        : QAccessibleWidget(Edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType Type) override {
        // The result travels as void*, so the cast to the exact base must happen here: each base
        // lies at its own address within the object.
        if (Type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (Type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QString text(QAccessible::Text Which) const override {
        if (Which == QAccessible::Value) return edit()->text();
        return QAccessibleWidget::text(Which);
    }
    void setText(QAccessible::Text Which, const QString& Value) override {
        if (Which != QAccessible::Value) return QAccessibleWidget::setText(Which, Value);
        edit()->setText(Value);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.selectableText = true;
        s.focusable = true;
        return s;
    }

    void selection(int Index, int* Start, int* End) const override {
        *Start = *End = 0;
        // There is at most one selection, at index 0. Any other index, or no selection, reports
        // the empty range 0 to 0.
        if (Index != 0 || !edit()->hasSelectedText()) return;
        *Start = toInt(edit()->selectionStart());
        *End = toInt(edit()->selectionEnd());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int Start, int End) override {
        // The subtraction is done in qsizetype, as two ints far apart could overflow int.
        edit()->setSelection(Start, qsizetype{End} - Start);
    }
    int cursorPosition() const override { return toInt(edit()->cursorPosition()); }
    void setCursorPosition(int Position) override { edit()->setCursorPosition(Position); }
    QString text(int Start, int End) const override {
        const qsizetype size = edit()->text().size();
        const qsizetype from = clampTo(Start, size);
        return edit()->text().mid(from, clampTo(End, size) - from);
    }
    int characterCount() const override { return toInt(edit()->text().size()); }
    QRect characterRect(int Offset) const override {
        LineEdit* e = edit();
        // Must come before windowStart_, windowLength_ and layout_ are read below.
        e->ensureLayout();
        // The layout holds only a window of the text, so the offset is made relative to it: with
        // the window starting at 1000, offset 1003 is place 3. A character outside the window gets
        // an empty rectangle.
        const qsizetype at = Offset - e->windowStart_;
        if (at < 0 || at >= e->windowLength_) return {};
        const QTextLine line = e->layout_->lineAt(0);
        const QRect shown = e->lineRect();
        const qreal x0 = line.cursorToX(static_cast<int>(at)),
                    x1 = line.cursorToX(static_cast<int>(at + 1));
        // In right-to-left text a character's end lies left of its start, hence the minimum and
        // the absolute width. With x0 40, x1 30, a scroll of 10 and shown.x() 5, the left edge is
        // 25 and the width 10.
        const QRect local(qRound(std::min(x0, x1) - e->scroll_) + shown.x(), shown.y(),
                          qRound(std::abs(x1 - x0)), shown.height());
        return QRect(e->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& Point) const override {
        return toInt(edit()->positionAt(edit()->mapFromGlobal(Point)));
    }
    void scrollToSubstring(int Start, int End) override {
        // This moves the cursor, and the order decides where it stays: at Start.
        edit()->setCursorPosition(End);
        edit()->setCursorPosition(Start);
    }
    // The unit of text at, before and after an offset, found near it: a
    // character, a word or the run of spaces between, or (for sentences,
    // lines and paragraphs of a single-line edit) the whole text.
    QString textAtOffset(int Offset, QAccessible::TextBoundaryType Type, int* Start,
                         int* End) const override {
        return unit(Offset, Type, Start, End);
    }
    QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Type, int* Start,
                             int* End) const override {
        int start = 0, end = 0;
        unit(Offset, Type, &start, &end);
        // The character just before this unit belongs to the one before it. In "one two", offset 5
        // lies in the word from 4 to 7, so the unit at 3, the space, is returned. A unit that
        // starts the text has none before it.
        if (start <= 0) {
            *Start = *End = 0;
            return {};
        }
        return unit(start - 1, Type, Start, End);
    }
    QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Type, int* Start,
                            int* End) const override {
        int start = 0, end = 0;
        unit(Offset, Type, &start, &end);
        // A unit's end is exclusive, so it is also the first offset of the next unit. After the
        // last unit comes an empty range at the text's end.
        if (end >= characterCount()) {
            *Start = *End = characterCount();
            return {};
        }
        return unit(end, Type, Start, End);
    }
    QString attributes(int Offset, int* Start, int* End) const override {
        *Start = *End = Offset;
        return {};
    }

    void deleteText(int Start, int End) override { replaceText(Start, End, {}); }
    void insertText(int Offset, const QString& Value) override {
        replaceText(Offset, Offset, Value);
    }
    void replaceText(int Start, int End, const QString& Value) override {
        const qsizetype size = edit()->text().size();
        const qsizetype from = clampTo(Start, size);
        // The range to replace becomes the selection, which the insertion then takes out. An End
        // before Start counts as an empty range: nothing is removed and Value goes in at Start.
        edit()->setSelection(from, std::max<qsizetype>(clampTo(End, size) - from, 0));
        edit()->insert(Value);
    }

  private:
    // The cast holds because the constructor accepts nothing but a LineEdit.
    LineEdit* edit() const { return static_cast<LineEdit*>(widget()); }

    QString unit(int Offset, QAccessible::TextBoundaryType Type, int* Start, int* End) const {
        const LineEdit* e = edit();
        const qsizetype size = e->text().size();
        qsizetype from = 0, to = size;
        // An empty text has no last character to clamp to, so it keeps the empty range 0 to 0.
        if (size > 0 && (Type == QAccessible::CharBoundary || Type == QAccessible::WordBoundary)) {
            // An offset at the end, such as the cursor after the last character, counts as the
            // last character.
            const qsizetype at = std::clamp<qsizetype>(Offset, 0, size - 1);
            if (Type == QAccessible::CharBoundary) {
                from = at;
                to = e->line_.nextCursorPosition(at);
            } else {
                // The search back begins one past the character, so that a boundary right at it is
                // found too. In "one two", offset 4 searches back from 5 and finds 4, then forward
                // from 4 and finds 7.
                from = e->line_.wordBoundary(at + 1, false, {});
                to = e->line_.wordBoundary(at, true, {});
            }
        }
        *Start = toInt(from);
        *End = toInt(to);
        return e->text().mid(from, to - from);
    }
};

// The object's type decides, not the class name, so classes derived from LineEdit are served as
// well. A null Object gives nullptr.
QAccessibleInterface* AccessibleLineEdit(const QString&, QObject* Object) {
    if (auto* edit = dynamic_cast<LineEdit*>(Object)) return new LineEditAccessible(edit);
    return nullptr;
}

}  // namespace platform
