// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The line edit. Its text is one QString; what is laid out is a window of it
// around the cursor, so a key in a text of millions of characters costs what
// it costs in a short one. Every change goes through replace(), which keeps
// the undo history, the window, the screen and assistive technology in step.
#include "platform/line_edit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <algorithm>
#include <bit>
#include <climits>

#include "platform/host/display/display.h"
#include "platform/host/x11/x11_selection.h"

namespace platform {

namespace {

// Margins of the text inside the style's contents rectangle, as Qt's own
// line edit keeps them, so both look alike.
constexpr int kHorizontalMargin = 2;
// How far a grapheme or word is looked for around a position: a cluster longer
// than this is crossed in pieces of this size.
constexpr qsizetype kBoundaryReach = 256;
// The surrounding text an input method is given, on each side of the cursor.
constexpr qsizetype kSurroundingReach = 1024;

qsizetype clampTo(qsizetype Value, qsizetype Size) { return std::clamp<qsizetype>(Value, 0, Size); }

int toInt(qsizetype Value) { return static_cast<int>(std::min<qsizetype>(Value, INT_MAX)); }

// Words as Qt's line edits find them for keys and double clicks: a word is a
// run of characters that are neither spaces nor punctuation of this list, a
// run of that punctuation is a word too, and spaces follow a word. What is
// drawn as a space (a control character) counts as one.
bool isWordSpace(QChar C) {
    return C.unicode() < 0x20 || C.isSpace() || C == QChar::ObjectReplacementCharacter;
}
bool isWordSeparator(QChar C) {
    switch (C.unicode()) {
        case '.':
        case ',':
        case '?':
        case '!':
        case '@':
        case '#':
        case '$':
        case ':':
        case ';':
        case '-':
        case '<':
        case '>':
        case '[':
        case ']':
        case '(':
        case ')':
        case '{':
        case '}':
        case '=':
        case '/':
        case '+':
        case '%':
        case '&':
        case '^':
        case '*':
        case '\'':
        case '"':
        case '`':
        case '~':
        case '|':
        case '\\':
            return true;
        default:
            return false;
    }
}

bool isWordBreak(QChar C) { return isWordSpace(C) || isWordSeparator(C); }

constexpr qsizetype kNone = -1;

// Count bits of Source from bit From, as the low bits of one word.
quint64 bitsAt(const std::vector<quint64>& Source, qsizetype From, int Count) {
    const size_t w = static_cast<size_t>(From / 64);
    const int shift = static_cast<int>(From % 64);
    quint64 value = Source[w] >> shift;
    if (shift + Count > 64) value |= Source[w + 1] << (64 - shift);
    return Count == 64 ? value : value & ((quint64{1} << Count) - 1);
}

// Copies Count bits of Source from bit From into the zeroed Target at bit To.
void copyBits(const std::vector<quint64>& Source, qsizetype From, std::vector<quint64>& Target,
              qsizetype To, qsizetype Count) {
    while (Count > 0) {
        const int n = static_cast<int>(std::min<qsizetype>(64 - To % 64, Count));
        Target[static_cast<size_t>(To / 64)] |= bitsAt(Source, From, n) << (To % 64);
        From += n;
        To += n;
        Count -= n;
    }
}

}  // namespace

namespace {

// The X11 selection as the edit hands it over: the text it had when selected
// (shared, not copied) and the selected part of it, cut out only when a
// program asks for it.
class SelectionData final : public QMimeData {
  public:
    SelectionData(const QString& Text, qsizetype From, qsizetype Length)
        : text_(Text), from_(From), length_(Length) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& Type) const override {
        return Type == QLatin1String("text/plain");
    }

  protected:
    QVariant retrieveData(const QString& Type, QMetaType) const override {
        if (Type != QLatin1String("text/plain")) return {};
        return text_.mid(from_, length_);
    }

  private:
    QString text_;
    qsizetype from_, length_;
};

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
        if (Index != 0 || !edit()->hasSelectedText()) return;
        *Start = toInt(edit()->selectionStart());
        *End = toInt(edit()->selectionEnd());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int Start, int End) override {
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
        e->ensureLayout();
        const qsizetype at = Offset - e->windowStart_;
        if (at < 0 || at >= e->windowLength_) return {};
        const QTextLine line = e->layout_->lineAt(0);
        const QRect shown = e->lineRect();
        const qreal x0 = line.cursorToX(static_cast<int>(at)),
                    x1 = line.cursorToX(static_cast<int>(at + 1));
        const QRect local(qRound(std::min(x0, x1) - e->scroll_) + shown.x(), shown.y(),
                          qRound(std::abs(x1 - x0)), shown.height());
        return QRect(e->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& Point) const override {
        return toInt(edit()->positionAt(edit()->mapFromGlobal(Point)));
    }
    void scrollToSubstring(int Start, int End) override {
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
        edit()->setSelection(from, std::max<qsizetype>(clampTo(End, size) - from, 0));
        edit()->insert(Value);
    }

  private:
    LineEdit* edit() const { return static_cast<LineEdit*>(widget()); }

    QString unit(int Offset, QAccessible::TextBoundaryType Type, int* Start, int* End) const {
        const LineEdit* e = edit();
        const qsizetype size = e->text().size();
        qsizetype from = 0, to = size;
        if (size > 0 && (Type == QAccessible::CharBoundary || Type == QAccessible::WordBoundary)) {
            const qsizetype at = std::clamp<qsizetype>(Offset, 0, size - 1);
            if (Type == QAccessible::CharBoundary) {
                from = at;
                to = e->nextCursorPosition(at);
            } else {
                from = e->wordBoundary(at + 1, false, {});
                to = e->wordBoundary(at, true, {});
            }
        }
        *Start = toInt(from);
        *End = toInt(to);
        return e->text().mid(from, to - from);
    }
};

QAccessibleInterface* AccessibleLineEdit(const QString&, QObject* Object) {
    if (auto* edit = dynamic_cast<LineEdit*>(Object)) return new LineEditAccessible(edit);
    return nullptr;
}

LineEdit::LineEdit(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setBackgroundRole(QPalette::Base);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    layout_ = newLayout();
}

std::unique_ptr<QTextLayout> LineEdit::newLayout() const {
    auto layout = std::make_unique<QTextLayout>();
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    return layout;
}

LineEdit::~LineEdit() = default;

void LineEdit::setText(const QString& Value) {
    history_.clear();
    undoState_ = 0;
    historyLength_ = 0;
    separator_ = false;
    if (Value == text_) {
        moveCursor(text_.size(), false);
        return;
    }
    replace(0, text_.size(), Value);
}

// A place past the end moves nothing, one before the start goes to it, as in
// Qt's edits.
void LineEdit::setCursorPosition(qsizetype Position) {
    if (Position > text_.size()) return;
    moveCursor(std::max<qsizetype>(Position, 0), false);
}

QString LineEdit::selectedText() const {
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

void LineEdit::setSelection(qsizetype Start, qsizetype Length) {
    // A start outside the text selects nothing, as in Qt's edits.
    if (Start < 0 || Start > text_.size()) return;
    // Computed wide: Start + Length may be out of any range.
    const qsizetype from = Start;
    const qsizetype to = Length < 0 ? clampTo(from - std::min(-Length, from), text_.size())
                                    : clampTo(from + std::min(Length, text_.size()), text_.size());
    select(from, to);
}

void LineEdit::selectAll() {
    if (!text_.isEmpty()) separate();
    select(0, text_.size());
}

void LineEdit::deselect() { select(cursor_, cursor_); }

// Typing and insert(): the selection goes, then the text goes in.
void LineEdit::insert(const QString& Value) {
    beginBatch();
    removeSelectedText();
    insertText(Value);
    endBatch();
    trimHistory();
}

void LineEdit::endBatch() {
    if (--batch_ > 0 || !batchChanged_) return;
    batchChanged_ = false;
    if (onTextChanged) onTextChanged();
}

void LineEdit::cut() {
    if (!hasSelectedText()) return;
    copy();
    removeSelectedText();
    trimHistory();
}

void LineEdit::copy() const {
    if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

// A paste is a step of its own.
void LineEdit::paste() {
    withClipboardText(QClipboard::Clipboard, [this](const QString& Clip) {
        if (Clip.isEmpty() && !hasSelectedText()) return;
        separate();
        insert(Clip);
        separate();
    });
}

// Where the program holds the clipboard (or the X11 selection), or the
// platform has it at hand, Use gets its text at once. Another program's under
// X11 comes once its owner has answered, the event loop going on meanwhile
// (ticks, frames, keys): a paste then lands where the cursor stands by then.
void LineEdit::withClipboardText(QClipboard::Mode Mode, std::function<void(const QString&)> Use) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const bool ours =
        Mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (host::OnX11() && !ours)
        host::ReadX11Selection(Mode, this, std::move(Use));
    else
        Use(clipboard->text(Mode));
}

void LineEdit::insertText(const QString& Value) {
    if (Value.isEmpty()) return;
    addCommand({Command::Insert, cursor_, Value});
    replace(cursor_, 0, Value);
}

void LineEdit::removeSelectedText() {
    if (!hasSelectedText()) return;
    const qsizetype from = selectionStart(), to = selectionEnd();
    // Selected text deleted is no longer there to be pasted with the middle
    // button: the X11 selection goes with it, as GTK's edits let it go, and
    // with it the program's copy of a long text.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
    separate();
    addCommand({Command::SetSelection, cursor_, {}, from, to});
    // The whole text shares its string with the history instead of a copy.
    addCommand({cursor_ < to ? Command::DeleteSelection : Command::RemoveSelection, from,
                from == 0 && to == text_.size() ? text_ : text_.mid(from, to - from)});
    replace(from, to - from, {});
}

// Delete: the selection, else the whole character after the cursor.
void LineEdit::deleteCharacter() {
    if (hasSelectedText()) return removeSelectedText();
    const qsizetype n = nextCursorPosition(cursor_) - cursor_;
    if (n == 0) return;
    addCommand({Command::Delete, cursor_, text_.mid(cursor_, n)});
    replace(cursor_, n, {});
}

// Backspace: the selection, else one code point, as Qt's edits do: a base
// keeps its accents but the last.
void LineEdit::backspace() {
    if (hasSelectedText()) return removeSelectedText();
    if (cursor_ == 0) return;
    const bool pair = cursor_ > 1 && text_.at(cursor_ - 1).isLowSurrogate() &&
                      text_.at(cursor_ - 2).isHighSurrogate();
    const qsizetype n = pair ? 2 : 1;
    addCommand({Command::Remove, cursor_ - n, text_.mid(cursor_ - n, n)});
    replace(cursor_ - n, n, {});
}

namespace {

qsizetype cost(const QString& Text) { return Text.size() + 1; }

}  // namespace

// Appends an entry, after dropping what could have been redone; a separator
// asked for goes first, with the cursor and selection as they are now. A run
// of the same kind that goes on where the last ended joins it.
void LineEdit::addCommand(Command Entry) {
    while (history_.size() > undoState_) {
        historyLength_ -= cost(history_.back().text);
        history_.pop_back();
    }
    if (separator_ && !history_.empty() && history_.back().type != Command::Separator) {
        // Where a redo leaves the cursor: as in Qt's edits, which by then have
        // moved it past the first character inserted or before the first
        // one taken by Backspace.
        const qsizetype at = cursor_ + (Entry.type == Command::Insert   ? 1
                                        : Entry.type == Command::Remove ? -1
                                                                        : 0);
        history_.push_back({Command::Separator,
                            at,
                            {},
                            hasSelectedText() ? selectionStart() : 0,
                            hasSelectedText() ? selectionEnd() : 0});
        historyLength_ += cost({});
    }
    separator_ = false;
    if (!history_.empty() && history_.back().type == Entry.type) {
        Command& last = history_.back();
        const bool joins =
            (Entry.type == Command::Insert && Entry.position == last.position + last.text.size()) ||
            (Entry.type == Command::Remove &&
             Entry.position + Entry.text.size() == last.position) ||
            (Entry.type == Command::Delete && Entry.position == last.position);
        if (joins) {
            historyLength_ += Entry.text.size();
            if (Entry.type == Command::Remove) {
                last.text.prepend(Entry.text);
                last.position = Entry.position;
            } else {
                last.text += Entry.text;
            }
            return;
        }
    }
    historyLength_ += cost(Entry.text);
    history_.push_back(std::move(Entry));
    undoState_ = history_.size();
}

// Whether an undo that has just undone entry State stops there: the entry
// before it begins another step.
bool LineEdit::undoStopsAt(size_t State) const {
    if (State == 0) return true;
    const Command::Type undone = history_[State].type, next = history_[State - 1].type;
    return undone != Command::Separator && next != undone && next < Command::RemoveSelection &&
           (undone < Command::RemoveSelection || next == Command::Separator);
}

// Whether a redo that has just redone the entry before State stops there.
bool LineEdit::redoStopsAt(size_t State) const {
    if (State >= history_.size()) return true;
    const Command::Type redone = history_[State - 1].type, next = history_[State].type;
    return next != redone && redone < Command::RemoveSelection && next != Command::Separator &&
           (next < Command::RemoveSelection || redone == Command::Separator);
}

void LineEdit::undo() {
    if (undoState_ == 0) return;
    beginBatch();
    qsizetype cursor = cursor_, from = 0, to = 0;
    select(cursor_, cursor_);
    while (undoState_ > 0) {
        const Command& c = history_[--undoState_];
        switch (c.type) {
            case Command::Separator:
                continue;
            case Command::Insert:
                replace(c.position, c.text.size(), {});
                cursor = c.position;
                break;
            case Command::SetSelection:
                from = c.selectionStart;
                to = c.selectionEnd;
                cursor = c.position;
                break;
            case Command::Remove:
            case Command::RemoveSelection:
                replace(c.position, 0, c.text);
                cursor = c.position + c.text.size();
                break;
            case Command::Delete:
            case Command::DeleteSelection:
                replace(c.position, 0, c.text);
                cursor = c.position;
                break;
        }
        if (undoStopsAt(undoState_)) break;
    }
    // What a removal had selected is selected again.
    if (to > from)
        select(cursor == to ? from : to, cursor);
    else
        select(cursor, cursor);
    endBatch();
    trimHistory();
}

void LineEdit::redo() {
    if (undoState_ >= history_.size()) return;
    beginBatch();
    qsizetype cursor = cursor_, from = 0, to = 0;
    select(cursor_, cursor_);
    while (undoState_ < history_.size()) {
        const Command& c = history_[undoState_++];
        switch (c.type) {
            case Command::Insert:
                replace(c.position, 0, c.text);
                cursor = c.position + c.text.size();
                from = to = 0;
                break;
            case Command::Separator:
            case Command::SetSelection:
                from = c.selectionStart;
                to = c.selectionEnd;
                cursor = c.position;
                break;
            case Command::Remove:
            case Command::Delete:
            case Command::RemoveSelection:
            case Command::DeleteSelection:
                replace(c.position, c.text.size(), {});
                cursor = c.position;
                from = to = 0;
                break;
        }
        if (redoStopsAt(undoState_)) break;
    }
    cursor = clampTo(cursor, text_.size());
    if (to > from && to <= text_.size())
        select(cursor == to ? from : to, cursor);
    else
        select(cursor, cursor);
    endBatch();
    trimHistory();
}

QString LineEdit::replace(qsizetype Position, qsizetype Length, const QString& Value) {
    if (Length == 0 && Value.isEmpty()) return {};
    // The whole text giving way shares the new string (a paste's, say)
    // instead of copying it, and keeps the old one without a copy.
    const bool whole = Position == 0 && Length == text_.size();
    QString removed = whole ? text_ : text_.mid(Position, Length);
    if (whole)
        text_ = Value;
    else
        text_.replace(Position, Length, Value);
    breaks_.replace(text_, Position, Length, Value.size());
    // The direction is looked for again only where its part changed.
    if (Position < kWindowLength)
        rightToLeft_ =
            QStringView(text_).left(std::min(text_.size(), kWindowLength)).isRightToLeft();
    cursor_ = anchor_ = Position + Value.size();
    changed(Position, removed, Value);
    return removed;
}

void LineEdit::dropHistory(size_t From, size_t To) {
    for (size_t i = From; i < To; ++i) historyLength_ -= cost(history_[i].text);
    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(From),
                   history_.begin() + static_cast<std::ptrdiff_t>(To));
    if (undoState_ >= To)
        undoState_ -= To - From;
    else if (undoState_ > From)
        undoState_ = From;
}

// The farthest redo steps go first, then the oldest undo steps, each whole;
// the nearest step each way stays, however long, so the change just made (or
// just undone) can always be undone (or redone).
void LineEdit::trimHistory() {
    const qsizetype limit = std::max(kHistoryFloor, text_.size());
    if (historyLength_ <= limit) return;
    size_t keepFrom = undoState_, keepTo = undoState_;
    if (keepFrom > 0) do
            --keepFrom;
        while (!undoStopsAt(keepFrom));
    if (keepTo < history_.size()) do
            ++keepTo;
        while (!redoStopsAt(keepTo));
    while (historyLength_ > limit && history_.size() > keepTo) {
        size_t from = history_.size() - 1;
        while (from > keepTo && !redoStopsAt(from)) --from;
        dropHistory(from, history_.size());
    }
    while (historyLength_ > limit && keepFrom > 0) {
        size_t to = 1;
        while (to < keepFrom && !undoStopsAt(to)) ++to;
        // A separator left in front would begin nothing.
        while (to < keepFrom && history_[to].type == Command::Separator) ++to;
        dropHistory(0, to);
        keepFrom -= to;
    }
}

void LineEdit::changed(qsizetype Position, const QString& Removed, const QString& Inserted) {
    invalidateLayout();
    ensureCursorVisible();
    update();
    restartBlink();
    updateMicroFocus();
    if (QAccessible::isActive()) {
        const int at = toInt(Position);
        if (!Removed.isEmpty() && !Inserted.isEmpty()) {
            QAccessibleTextUpdateEvent event(this, at, Removed, Inserted);
            QAccessible::updateAccessibility(&event);
        } else if (!Inserted.isEmpty()) {
            QAccessibleTextInsertEvent event(this, at, Inserted);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(this, at, Removed);
            QAccessible::updateAccessibility(&event);
        }
        notifyAccessibleCursor();
    }
    if (batch_)
        batchChanged_ = true;
    else if (onTextChanged)
        onTextChanged();
}

// A move of the cursor ends the step being typed.
void LineEdit::moveCursor(qsizetype Position, bool Mark) {
    const qsizetype to = clampTo(Position, text_.size());
    if (to != cursor_) separate();
    select(Mark ? anchor_ : to, to);
}

void LineEdit::select(qsizetype Anchor, qsizetype Cursor) {
    // A composition ends where the selection changes, as in Qt's edits: the
    // input method commits it, else it is dropped. An empty preedit sent after
    // that then cancels nothing, and the new selection stays.
    if (!preedit_.isEmpty()) {
        QGuiApplication::inputMethod()->commit();
        if (!preedit_.isEmpty()) {
            preedit_.clear();
            preeditCursor_ = 0;
            preeditHidesCursor_ = false;
            preeditFormats_.clear();
            invalidateLayout();
            update();
        }
    }
    const qsizetype oldCursor = cursor_, oldAnchor = anchor_;
    anchor_ = clampTo(Anchor, text_.size());
    cursor_ = clampTo(Cursor, text_.size());
    if (cursor_ == oldCursor && anchor_ == oldAnchor) return;
    ensureCursorVisible();
    update();
    restartBlink();
    updateMicroFocus();
    if (QAccessible::isActive()) {
        if (anchor_ != cursor_ || oldCursor != oldAnchor) {
            QAccessibleTextSelectionEvent event(this, toInt(selectionStart()),
                                                toInt(selectionEnd()));
            event.setCursorPosition(toInt(cursor_));
            QAccessible::updateAccessibility(&event);
        }
        notifyAccessibleCursor();
    }
}

void LineEdit::notifyAccessibleCursor() {
    QAccessibleTextCursorEvent event(this, toInt(cursor_));
    QAccessible::updateAccessibility(&event);
}

// The grapheme boundary after (Forward) or before From, judged in context as
// in the whole text, so that a cursor the API put inside a cluster leaves it
// whole. The text is looked at around From, farther each time no boundary
// lies inside what was looked at: a cluster of any length is crossed whole.
qsizetype LineEdit::graphemeBoundary(qsizetype From, bool Forward) const {
    const qsizetype size = text_.size();
    if (Forward ? From >= size : From <= 0) return Forward ? size : 0;
    for (qsizetype reach = kBoundaryReach;; reach *= 2) {
        qsizetype begin = std::max<qsizetype>(From - reach, 0);
        qsizetype end = std::min(From + reach, size);
        if (begin > 0 && text_.at(begin).isLowSurrogate()) --begin;
        if (end < size && text_.at(end).isLowSurrogate()) ++end;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + begin,
                                   end - begin);
        finder.setPosition(From - begin);
        const qsizetype p = Forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        // A boundary at the piece's edge, short of the text's, may be only the edge.
        const bool sure =
            p >= 0 && (Forward ? begin + p < end || end == size : p > 0 || begin == 0);
        if (sure) return begin + p;
        if (begin == 0 && end == size) return Forward ? size : 0;
    }
}

qsizetype LineEdit::nextCursorPosition(qsizetype From) const {
    return graphemeBoundary(From, true);
}

qsizetype LineEdit::previousCursorPosition(qsizetype From) const {
    return graphemeBoundary(From, false);
}

// The nearest word boundary after From (Forward) or before it whose reasons
// include Wanted (any boundary where Wanted is empty); the text's ends are
// boundaries. The text is looked at in pieces, each with a few characters of
// the text around it, so that a boundary near a piece's edge is judged as in
// the whole text: one that is not is looked at again in the next piece.
qsizetype LineEdit::wordBoundary(qsizetype From, bool Forward,
                                 QTextBoundaryFinder::BoundaryReasons Wanted) const {
    constexpr qsizetype kContext = 8;
    const qsizetype size = text_.size();
    qsizetype at = clampTo(From, size);
    for (;;) {
        if (Forward ? at >= size : at <= 0) return Forward ? size : 0;
        const qsizetype begin = Forward ? std::max<qsizetype>(at - kContext, 0)
                                        : std::max<qsizetype>(at - kBoundaryReach, 0);
        const qsizetype end =
            Forward ? std::min(at + kBoundaryReach, size) : std::min(at + kContext, size);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text_.constData() + begin,
                                   end - begin);
        finder.setPosition(at - begin);
        for (;;) {
            const qsizetype p = Forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
            if (p < 0) break;
            const qsizetype b = begin + p;
            if (Forward ? (end < size && b >= end - kContext)
                        : (begin > 0 && b <= begin + kContext))
                break;
            if (b == 0 || b == size || !Wanted || (finder.boundaryReasons() & Wanted)) return b;
        }
        // On from where this piece became unsure, that place included.
        at =
            Forward ? std::max(at + 1, end - kContext - 1) : std::min(at - 1, begin + kContext + 1);
    }
}

void WordBreaks::replace(const QString& Text, qsizetype Position, qsizetype Removed,
                         qsizetype Inserted) {
    const qsizetype size = Text.size(), oldSize = size - Inserted + Removed;
    std::vector<quint64> bits(static_cast<size_t>((size + 63) / 64), 0);
    if (!levels_.empty()) {
        copyBits(levels_[0], 0, bits, 0, Position);
        copyBits(levels_[0], Position + Removed, bits, Position + Inserted,
                 oldSize - Position - Removed);
    }
    const QChar* c = Text.constData();
    for (qsizetype i = Position; i < Position + Inserted; ++i)
        if (isWordBreak(c[i])) bits[static_cast<size_t>(i / 64)] |= quint64{1} << (i % 64);
    levels_.clear();
    levels_.push_back(std::move(bits));
    while (levels_.back().size() > 1) {
        const std::vector<quint64>& below = levels_.back();
        std::vector<quint64> above((below.size() + 63) / 64, 0);
        for (size_t w = 0; w < below.size(); ++w)
            if (below[w]) above[w / 64] |= quint64{1} << (w % 64);
        levels_.push_back(std::move(above));
    }
}

// The first set bit of a level at or after From: in From's own word, else in
// the next word that the level above says has any.
qsizetype WordBreaks::nextAt(size_t Level, qsizetype From) const {
    const std::vector<quint64>& bits = levels_[Level];
    const size_t w = static_cast<size_t>(From / 64);
    if (From < 0 || w >= bits.size()) return kNone;
    const quint64 here = bits[w] & (~quint64{0} << (From % 64));
    if (here) return static_cast<qsizetype>(w) * 64 + std::countr_zero(here);
    if (Level + 1 == levels_.size()) return kNone;  // the top is one word
    const qsizetype word = nextAt(Level + 1, static_cast<qsizetype>(w) + 1);
    if (word == kNone) return kNone;
    return word * 64 + std::countr_zero(bits[static_cast<size_t>(word)]);
}

// The last set bit of a level before From.
qsizetype WordBreaks::previousAt(size_t Level, qsizetype From) const {
    const std::vector<quint64>& bits = levels_[Level];
    if (From <= 0 || bits.empty()) return kNone;
    const size_t w = std::min(static_cast<size_t>((From - 1) / 64), bits.size() - 1);
    const int top =
        static_cast<size_t>((From - 1) / 64) > w ? 63 : static_cast<int>((From - 1) % 64);
    const quint64 here = bits[w] & (~quint64{0} >> (63 - top));
    if (here) return static_cast<qsizetype>(w) * 64 + 63 - std::countl_zero(here);
    if (Level + 1 == levels_.size()) return kNone;
    const qsizetype word = previousAt(Level + 1, static_cast<qsizetype>(w));
    if (word == kNone) return kNone;
    return word * 64 + 63 - std::countl_zero(bits[static_cast<size_t>(word)]);
}

qsizetype WordBreaks::next(qsizetype From, qsizetype Size) const {
    if (From >= Size || levels_.empty()) return Size;
    const qsizetype at = nextAt(0, std::max<qsizetype>(From, 0));
    return at == kNone ? Size : std::min(at, Size);
}

qsizetype WordBreaks::previous(qsizetype From) const {
    return levels_.empty() ? kNone : previousAt(0, From);
}

// The ends of the run of word characters around From, found by the breaks'
// bits rather than by reading the run: what it costs does not grow with it.
qsizetype LineEdit::wordRunEnd(qsizetype From) const { return breaks_.next(From, text_.size()); }

qsizetype LineEdit::wordRunStart(qsizetype From) const { return breaks_.previous(From) + 1; }

// The end of the run From starts and the spaces after it: what Ctrl+Right reaches.
qsizetype LineEdit::nextWord(qsizetype From) const {
    const qsizetype size = text_.size();
    qsizetype at = clampTo(From, size);
    if (at < size && isWordSeparator(text_.at(at))) {
        while (at < size && isWordSeparator(text_.at(at))) ++at;
    } else {
        at = wordRunEnd(at);
    }
    while (at < size && isWordSpace(text_.at(at))) ++at;
    return at;
}

// Back over spaces, then to the start of the run before: what Ctrl+Left reaches.
qsizetype LineEdit::previousWord(qsizetype From) const {
    qsizetype at = clampTo(From, text_.size());
    while (at > 0 && isWordSpace(text_.at(at - 1))) --at;
    if (at > 0 && isWordSeparator(text_.at(at - 1))) {
        while (at > 0 && isWordSeparator(text_.at(at - 1))) --at;
    } else {
        at = wordRunStart(at);
    }
    return at;
}

// The word the click at Position is on, without the spaces after it.
void LineEdit::selectWordAt(qsizetype Position) {
    const qsizetype at = clampTo(Position, text_.size());
    const qsizetype start = previousWord(std::min(at + 1, text_.size()));
    qsizetype end = nextWord(start);
    while (end > at && text_.at(end - 1).isSpace()) --end;
    select(start, end);
}

// The text's direction, from its first strong character: looked for near the
// start only, so that a long text without one (digits) costs no scan, and
// only when a change reaches there (see replace).
bool LineEdit::rightToLeft() const { return rightToLeft_; }

// Ctrl+Delete and Ctrl+Backspace: the cursor moves to the word's edge,
// keeping the selection's anchor, and what is then selected goes. If nothing
// is, Ctrl+Delete takes the character after the cursor and Ctrl+Backspace
// nothing. All as in Qt's edits.
void LineEdit::deleteToWordEdge(bool Forward) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8's edits (Debian 13) delete a selection alone at Ctrl+Backspace
    // and Ctrl+Delete; Qt 6.4's first take it on to the word's edge, and so
    // does this one there.
    if (hasSelectedText()) {
        removeSelectedText();
        trimHistory();
        return;
    }
#endif
    moveCursor(Forward ? nextWord(cursor_) : previousWord(cursor_), true);
    if (Forward)
        deleteCharacter();
    else
        removeSelectedText();
    trimHistory();
}

qsizetype LineEdit::positionAt(QPoint Point, QTextLine::CursorPosition Mode) {
    ensureLayout();
    const qreal x = qreal(Point.x()) - lineRect().x() + scroll_;
    const int at = layout_->lineAt(0).xToCursor(x, Mode);
    return clampTo(windowStart_ + at, text_.size());
}

// ---- keys

bool LineEdit::isAcceptableInput(const QKeyEvent* Event) const {
    const QString typed = Event->text();
    if (typed.isEmpty()) return false;
    const QChar c = typed.at(0);
    // Formatting characters (joiners, direction marks) may come with Ctrl+Shift.
    if (c.category() == QChar::Other_Format) return true;
    // Ctrl and Ctrl+Shift are shortcuts; Ctrl+Alt is AltGr on some keyboards,
    // and Ctrl with a keypad character types it, as in Qt's own edits.
    const Qt::KeyboardModifiers m = Event->modifiers();
    if (m == Qt::ControlModifier || m == (Qt::ShiftModifier | Qt::ControlModifier)) return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse) return true;
    return c.isHighSurrogate() && typed.size() > 1 && typed.at(1).isLowSurrogate();
}

bool LineEdit::handleKey(QKeyEvent* Event) {
    using K = QKeySequence;
    const auto is = [Event](K::StandardKey Key) { return Event->matches(Key); };
    if (is(K::Undo)) {
        undo();
    } else if (is(K::Redo)) {
        redo();
    } else if (is(K::SelectAll)) {
        selectAll();
    } else if (is(K::Copy)) {
        copy();
    } else if (is(K::Paste)) {
        paste();
    } else if (is(K::Cut)) {
        cut();
    } else if (is(K::DeleteEndOfLine) || is(K::DeleteCompleteLine)) {
        // From the cursor, or all of it, whatever was selected.
        setSelection(is(K::DeleteEndOfLine) ? cursor_ : 0, text_.size());
        copy();
        deleteCharacter();
        trimHistory();
    } else if (is(K::MoveToStartOfLine) || is(K::MoveToStartOfBlock)) {
        // (Ctrl+Home and Ctrl+End, a document's ends, are left to the window.)
        moveCursor(0, false);
    } else if (is(K::MoveToEndOfLine) || is(K::MoveToEndOfBlock)) {
        moveCursor(text_.size(), false);
    } else if (is(K::SelectStartOfLine) || is(K::SelectStartOfBlock)) {
        moveCursor(0, true);
    } else if (is(K::SelectEndOfLine) || is(K::SelectEndOfBlock)) {
        moveCursor(text_.size(), true);
    } else if (is(K::MoveToNextChar) || is(K::MoveToPreviousChar) || is(K::SelectNextChar) ||
               is(K::SelectPreviousChar)) {
        // The arrow's way on the screen: in a right-to-left text, Right goes
        // back in it. With a selection the cursor moves from where it is, as
        // in Qt's own edits.
        const bool forward = (is(K::MoveToNextChar) || is(K::SelectNextChar)) != rightToLeft();
        const bool mark = is(K::SelectNextChar) || is(K::SelectPreviousChar);
        moveCursor(forward ? nextCursorPosition(cursor_) : previousCursorPosition(cursor_), mark);
    } else if (is(K::MoveToNextWord) || is(K::MoveToPreviousWord) || is(K::SelectNextWord) ||
               is(K::SelectPreviousWord)) {
        const bool forward = (is(K::MoveToNextWord) || is(K::SelectNextWord)) != rightToLeft();
        const bool mark = is(K::SelectNextWord) || is(K::SelectPreviousWord);
        moveCursor(forward ? nextWord(cursor_) : previousWord(cursor_), mark);
    } else if (is(K::DeleteStartOfWord)) {
        deleteToWordEdge(false);
    } else if (is(K::DeleteEndOfWord)) {
        deleteToWordEdge(true);
    } else if (is(K::Delete)) {
        deleteCharacter();
        trimHistory();
    } else if (Event->key() == Qt::Key_Backspace && (Event->modifiers() & Qt::ControlModifier)) {
        // Ctrl with more modifiers than the shortcut has still takes a word,
        // and Backspace with any other modifiers a character, as in Qt's edits.
        deleteToWordEdge(false);
    } else if (Event->key() == Qt::Key_Backspace) {
        backspace();
        trimHistory();
    } else if (isAcceptableInput(Event)) {
        insert(Event->text());
    } else {
        return false;
    }
    return true;
}

void LineEdit::keyPressEvent(QKeyEvent* Event) {
    if (!handleKey(Event)) {
        Event->ignore();
        return;
    }
    Event->accept();
    copyToSelection();
    restartBlink();
}

bool LineEdit::event(QEvent* Event) {
    if (Event->type() == QEvent::ShortcutOverride) {
        // Keys the edit takes for itself are not shortcuts while it has the focus.
        auto* key = static_cast<QKeyEvent*>(Event);
        using K = QKeySequence;
        for (K::StandardKey k : {K::Copy,
                                 K::Paste,
                                 K::Cut,
                                 K::Undo,
                                 K::Redo,
                                 K::SelectAll,
                                 K::Delete,
                                 K::DeleteEndOfLine,
                                 K::DeleteCompleteLine,
                                 K::DeleteStartOfWord,
                                 K::DeleteEndOfWord,
                                 K::MoveToNextWord,
                                 K::MoveToPreviousWord,
                                 K::SelectNextWord,
                                 K::SelectPreviousWord,
                                 K::MoveToStartOfLine,
                                 K::MoveToEndOfLine,
                                 K::SelectStartOfLine,
                                 K::SelectEndOfLine,
                                 K::MoveToStartOfBlock,
                                 K::MoveToEndOfBlock,
                                 K::SelectStartOfBlock,
                                 K::SelectEndOfBlock})
            if (key->matches(k)) {
                key->accept();
                return true;
            }
        const Qt::KeyboardModifiers m = key->modifiers() & ~Qt::KeypadModifier;
        if (m == Qt::NoModifier || m == Qt::ShiftModifier) {
            switch (key->key()) {
                case Qt::Key_Delete:
                case Qt::Key_Home:
                case Qt::Key_End:
                case Qt::Key_Backspace:
                case Qt::Key_Left:
                case Qt::Key_Right:
                    key->accept();
                    return true;
                default:
                    if (key->key() < Qt::Key_Escape) {
                        key->accept();
                        return true;
                    }
            }
        }
    }
    return QWidget::event(Event);
}

void LineEdit::copyToSelection() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setMimeData(
            new SelectionData(text_, selectionStart(), selectionEnd() - selectionStart()),
            QClipboard::Selection);
}

// ---- input methods

void LineEdit::inputMethodEvent(QInputMethodEvent* Event) {
    const QString& commit = Event->commitString();
    // Where the surrounding text given to input methods starts: a selection
    // they ask for is counted from there.
    const qsizetype surrounding = std::max<qsizetype>(cursor_ - kSurroundingReach, 0);
    const bool input =
        !commit.isEmpty() || Event->preeditString() != preedit_ || Event->replacementLength() > 0;
    // The old composition gives way to the new one, whatever comes.
    preedit_.clear();
    // Input replaces the selection first, as in Qt's edits; a replacement is
    // then counted from where the cursor is. One that reaches outside the
    // text is ignored: the commit goes in at the cursor.
    beginBatch();
    if (input) removeSelectedText();
    const qsizetype start = Event->replacementStart(), length = Event->replacementLength();
    qsizetype from = cursor_, count = 0, after = cursor_ + commit.size();
    if (cursor_ + start >= 0 && cursor_ + start + length <= text_.size()) {
        from = cursor_ + start;
        count = length;
        after = !commit.isEmpty() ? from + commit.size()
                : start <= 0      ? cursor_ - std::min<qsizetype>(-start, length)
                                  : cursor_;
    }
    if (!commit.isEmpty() || count > 0) {
        // The replaced part is taken as a selection, so undo selects it again.
        cursor_ = from;
        anchor_ = from + count;
        removeSelectedText();
        cursor_ = anchor_ = from;
        insertText(commit);
        trimHistory();
        if (cursor_ != after) {
            cursor_ = anchor_ = clampTo(after, text_.size());
            ensureCursorVisible();
            updateMicroFocus();
        }
    }
    endBatch();
    preedit_ = Event->preeditString();
    preeditCursor_ = static_cast<int>(preedit_.size());
    preeditHidesCursor_ = false;
    preeditFormats_.clear();
    qsizetype selectFrom = -1, selectLength = 0;
    for (const QInputMethodEvent::Attribute& a : Event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = std::clamp(a.start, 0, static_cast<int>(preedit_.size()));
            preeditHidesCursor_ = a.length == 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            // Within the preedit text, whatever the input method says.
            const int size = static_cast<int>(preedit_.size());
            const int begin = std::clamp(a.start, 0, size);
            const int n = std::clamp(a.length, 0, size - begin);
            if (format.isValid() && n > 0) preeditFormats_.append({begin, n, format});
        } else if (a.type == QInputMethodEvent::Selection) {
            selectFrom = surrounding + a.start;
            selectLength = a.length;
        }
    }
    invalidateLayout();
    ensureCursorVisible();
    update();
    if (selectFrom >= 0 && preedit_.isEmpty()) setSelection(selectFrom, selectLength);
}

QVariant LineEdit::inputMethodQuery(Qt::InputMethodQuery Query) const {
    // The surrounding text is a window around the cursor, not all of a long text.
    const qsizetype from = std::max<qsizetype>(cursor_ - kSurroundingReach, 0);
    const qsizetype to = std::min(cursor_ + kSurroundingReach, text_.size());
    switch (Query) {
        case Qt::ImEnabled:
            return isEnabled();
        case Qt::ImCursorRectangle:
            return cursorRect();
        case Qt::ImAnchorRectangle:
            return cursorRect();
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            return toInt(cursor_ - from);
        case Qt::ImAnchorPosition:
            return toInt(std::clamp(anchor_, from, to) - from);
        case Qt::ImSurroundingText:
            return text_.mid(from, to - from);
        case Qt::ImCurrentSelection: {
            const qsizetype s = std::clamp(selectionStart(), from, to);
            return text_.mid(s, std::clamp(selectionEnd(), from, to) - s);
        }
        case Qt::ImAbsolutePosition:
            return toInt(cursor_);
        case Qt::ImTextBeforeCursor:
            return text_.mid(from, cursor_ - from);
        case Qt::ImTextAfterCursor:
            return text_.mid(cursor_, to - cursor_);
        case Qt::ImHints:
            return static_cast<int>(inputMethodHints());
        case Qt::ImReadOnly:
            return false;
        default:
            return QWidget::inputMethodQuery(Query);
    }
}

// ---- mouse

void LineEdit::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::RightButton) return;
    if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->commit();
    const QPoint at = Event->position().toPoint();
    if (Event->button() == Qt::LeftButton && tripleClick_.isActive() &&
        (at - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        // The timer goes on: a fourth click in time selects all again.
        selectAll();
        return;
    }
    const qsizetype position = positionAt(at);
    const bool mark = Event->modifiers() & Qt::ShiftModifier;
    // A press in the selection may begin dragging it, as in Qt's edits with
    // dragging enabled; a release without a drag then deselects.
    if (Event->button() == Qt::LeftButton && !mark && hasSelectedText() &&
        position >= selectionStart() && position < selectionEnd()) {
        dragFrom_ = at;
        dragPending_ = true;
        return;
    }
    selecting_ = Event->button() == Qt::LeftButton;
    moveCursor(position, mark);
}

void LineEdit::mouseMoveEvent(QMouseEvent* Event) {
    if (dragPending_ && (Event->buttons() & Qt::LeftButton)) {
        if ((Event->position().toPoint() - dragFrom_).manhattanLength() >
            QApplication::startDragDistance())
            dragSelection();
        return;
    }
    if (selecting_ && (Event->buttons() & Qt::LeftButton))
        moveCursor(positionAt(Event->position().toPoint()), true);
}

// The selected text goes along with the mouse; moved into another program
// or widget, it leaves this edit.
void LineEdit::dragSelection() {
    dragPending_ = false;
    auto* mime = new QMimeData;
    mime->setText(selectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    if (action == Qt::MoveAction && drag->target() != this) {
        removeSelectedText();
        trimHistory();
    }
}

// Text dragged over the edit shows where it would go with the cursor (the
// drop caret), as in Qt's edits; dropped, it goes there.
void LineEdit::dragEnterEvent(QDragEnterEvent* Event) { dragMoveEvent(Event); }

void LineEdit::dragMoveEvent(QDragMoveEvent* Event) {
    if (!Event->mimeData()->hasText()) return Event->ignore();
    Event->acceptProposedAction();
    moveCursor(positionAt(Event->position().toPoint()), false);
    dropCaret_ = true;
    update();
}

void LineEdit::dragLeaveEvent(QDragLeaveEvent*) {
    dropCaret_ = false;
    update();
}

void LineEdit::dropEvent(QDropEvent* Event) {
    dropCaret_ = false;
    const QString dropped = Event->mimeData()->text();
    if (dropped.isNull()) {
        Event->ignore();
        update();
        return;
    }
    if (Event->source() == this && Event->dropAction() == Qt::CopyAction) deselect();
    const qsizetype at = positionAt(Event->position().toPoint());
    const qsizetype oldStart = selectionStart(), oldEnd = selectionEnd();
    moveCursor(at, false);
    Event->acceptProposedAction();
    insert(dropped);
    // Moved within the edit, the text is selected where it now is.
    if (Event->source() == this) {
        const qsizetype n = dropped.size();
        if (Event->dropAction() != Qt::MoveAction)
            setSelection(at, n);
        else if (at > oldStart && at <= oldEnd)
            setSelection(oldStart, n);
        else
            setSelection(at > oldEnd ? at - n : at, n);
    }
}

void LineEdit::mouseReleaseEvent(QMouseEvent* Event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (Event->button() == Qt::LeftButton && dragPending_) {
        dragPending_ = false;
        deselect();
    } else if (Event->button() == Qt::LeftButton) {
        selecting_ = false;
        copyToSelection();
    } else if (Event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // The X11 selection goes where the middle button was pressed.
        withClipboardText(QClipboard::Selection, [this](const QString& Selection) {
            deselect();
            insert(Selection);
        });
    }
}

void LineEdit::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    // A drag from here goes on selecting, from the word's start.
    selecting_ = true;
    selectWordAt(positionAt(Event->position().toPoint()));
    tripleClickPoint_ = Event->position().toPoint();
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

// ---- focus, menu, painting

void LineEdit::focusInEvent(QFocusEvent* Event) {
    const Qt::FocusReason reason = Event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    restartBlink();
    update();
}

void LineEdit::focusOutEvent(QFocusEvent* Event) {
    const Qt::FocusReason reason = Event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) deselect();
    stopBlink();
    update();
}

void LineEdit::contextMenuEvent(QContextMenuEvent* Event) {
    // Qt's own line edit's menu, in Qt's words, so its translations apply.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool shortcuts = QGuiApplication::styleHints()->showShortcutsInContextMenus();
    const auto add = [&](const char* Text, QKeySequence::StandardKey Key, const char* Icon,
                         bool Enabled, auto Slot) {
        QString label = QCoreApplication::translate("QLineEdit", Text);
        if (shortcuts && Key != QKeySequence::UnknownKey)
            label += u'\t' + QKeySequence(Key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label);
        action->setEnabled(Enabled);
        if (QIcon::hasThemeIcon(QString::fromLatin1(Icon)))
            action->setIcon(QIcon::fromTheme(QString::fromLatin1(Icon)));
        QObject::connect(action, &QAction::triggered, this, Slot);
    };
    // Whether there is anything to paste. Another program's clipboard under
    // X11 is judged by its owner alone, as the X server tells at once: its
    // formats would be a question to the owner, which may never answer.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    bool canPaste = false;
    if (host::OnX11() && !clipboard->ownsClipboard()) {
        canPaste = host::X11SelectionState(QClipboard::Clipboard) == host::X11SelectionOwner::Other;
    } else {
        const QMimeData* clip = clipboard->mimeData();
        canPaste = clip && clip->hasText();
    }
    add("&Undo", QKeySequence::Undo, "edit-undo", isUndoAvailable(), [this] { undo(); });
    add("&Redo", QKeySequence::Redo, "edit-redo", isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", hasSelectedText(), [this] { cut(); });
    add("&Copy", QKeySequence::Copy, "edit-copy", hasSelectedText(), [this] { copy(); });
    add("&Paste", QKeySequence::Paste, "edit-paste", canPaste, [this] { paste(); });
    add("Delete", QKeySequence::UnknownKey, "edit-delete", hasSelectedText(), [this] {
        removeSelectedText();
        trimHistory();
    });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "edit-select-all",
        !text_.isEmpty() && selectionEnd() - selectionStart() < text_.size(),
        [this] { selectAll(); });
    menu->popup(Event->globalPos());
}

void LineEdit::initStyleOption(QStyleOptionFrame* Option) const {
    Option->initFrom(this);
    Option->rect = contentsRect();
    Option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, Option, this);
    Option->midLineWidth = 0;
    Option->state |= QStyle::State_Sunken;
    Option->features = QStyleOptionFrame::None;
}

QRect LineEdit::contentsRectForText() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

QRect LineEdit::lineRect() const {
    const QRect r = contentsRectForText();
    const int height = fontMetrics().height();
    return {r.x() + kHorizontalMargin, r.y() + (r.height() - height + 1) / 2,
            r.width() - 2 * kHorizontalMargin, height};
}

qsizetype LineEdit::windowFor() const {
    const QFontMetrics metrics = fontMetrics();
    int narrowest = INT_MAX;
    for (QChar c : QStringLiteral(" .il|'"))
        narrowest = std::min(narrowest, metrics.horizontalAdvance(c));
    const qsizetype fits = lineRect().width() / std::max(narrowest, 1) + 1;
    return std::clamp<qsizetype>(static_cast<qsizetype>(std::bit_ceil(
                                     static_cast<quint64>(4 * std::max<qsizetype>(fits, 1)))),
                                 kMinimumWindow, kWindowLength);
}

void LineEdit::ensureLayout() {
    qsizetype start = 0, length = text_.size();
    const qsizetype window = windowFor();
    if (text_.size() > window) {
        // The window stays while the cursor is well inside it; else it is
        // laid out afresh with the cursor in its middle.
        const qsizetype margin = window / 4;
        start = windowStart_;
        const qsizetype end = start + windowLength_;
        const bool inside = windowLength_ >= window - 1 && windowLength_ <= window + 1 &&
                            end <= text_.size() && (start == 0 || cursor_ >= start + margin) &&
                            (end == text_.size() || cursor_ <= end - margin);
        if (!inside) {
            start = std::clamp<qsizetype>(cursor_ - window / 2, 0, text_.size() - window);
            // Not in the middle of a pair: the window starts after it...
            if (start > 0 && text_.at(start).isLowSurrogate()) ++start;
        }
        length = std::min(window, text_.size() - start);
        // ...nor does it end in one.
        if (start + length < text_.size() && text_.at(start + length).isLowSurrogate()) ++length;
    }
    if (layoutValid_ && start == windowStart_ && length == windowLength_) return;
    const bool moved = start != windowStart_;
    const qreal shownAt = cursorScreenX_;
    const qsizetype shownCursor = shownCursor_;
    // The window laid out now is kept as the spare (a composition's is not,
    // which is laid out with it); the spare, if it is the one wanted, serves.
    const bool keep = layoutValid_ && preedit_.isEmpty();
    const bool reuse =
        keep && spareValid_ && spare_ && start == spareStart_ && length == spareLength_;
    if (keep) {
        std::unique_ptr<QTextLayout> previous = std::move(layout_);
        layout_ = spare_ ? std::move(spare_) : newLayout();
        spare_ = std::move(previous);
        spareStart_ = windowStart_;
        spareLength_ = windowLength_;
        spareValid_ = true;
    }
    windowStart_ = start;
    windowLength_ = length;
    if (reuse) {
        layoutValid_ = true;
        if (moved) keepLineInPlace(shownAt, shownCursor);
        return;
    }
    // What cannot be drawn on one line is drawn as a space, as Qt's edits do;
    // a tab goes to the next tab stop, as there.
    QString shown = text_.mid(start, length);
    for (QChar& c : shown)
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
            c = QChar(u' ');
    layout_->setText(shown);
    layout_->setFont(font());
    const qsizetype preeditAt = cursor_ - start;
    const bool preedit = !preedit_.isEmpty() && preeditAt >= 0 && preeditAt <= length;
    layout_->setPreeditArea(preedit ? static_cast<int>(preeditAt) : -1,
                            preedit ? preedit_ : QString());
    QList<QTextLayout::FormatRange> formats;
    if (preedit)
        for (QTextLayout::FormatRange f : preeditFormats_) {
            f.start += static_cast<int>(preeditAt);
            formats.append(f);
        }
    layout_->setFormats(formats);
    layout_->beginLayout();
    layout_->createLine();
    layout_->endLayout();
    layoutValid_ = true;
    if (moved) keepLineInPlace(shownAt, shownCursor);
}

// The line stays where it was on the screen when the window moves, as if
// all of the text were laid out: the character where the cursor was shown
// (at ShownAt) is shown there still. Out of the new window, it was far away:
// the cursor comes in at the edge on its side, as Qt's edits scroll.
void LineEdit::keepLineInPlace(qreal ShownAt, qsizetype ShownCursor) {
    const qsizetype at = ShownCursor - windowStart_;
    const QTextLine line = layout_->lineAt(0);
    if (at >= 0 && at <= windowLength_)
        scroll_ = qRound(line.cursorToX(static_cast<int>(at))) - ShownAt;
    else
        scroll_ = qRound(cursorX()) + (ShownCursor < cursor_ ? -lineRect().width() : 1);
}

qreal LineEdit::cursorX() {
    ensureLayout();
    const qsizetype at = cursor_ - windowStart_;
    return layout_->lineAt(0).cursorToX(
        static_cast<int>(at + (preedit_.isEmpty() ? 0 : preeditCursor_)));
}

// Scrolls as Qt's line edits scroll when they paint: a text that fits stands
// at the side it begins from (its first strong character's direction),
// else the line scrolls just enough to show the cursor, and no room is left
// after the text's end. Whole pixels.
void LineEdit::ensureCursorVisible() {
    ensureLayout();
    const int width = lineRect().width();
    const qreal x = qRound(cursorX());
    const qreal used = qRound(layout_->lineAt(0).naturalTextWidth()) + 1;
    const bool reachesEnd = windowStart_ + windowLength_ == text_.size();
    if (windowStart_ == 0 && reachesEnd && used <= width)
        scroll_ = rightToLeft() ? used - width + 1 : 0;
    else if (x - scroll_ >= width)
        scroll_ = x - width + 1;
    else if (x - scroll_ < 0 && scroll_ < used)
        scroll_ = x;
    else if (reachesEnd && used - scroll_ < width)
        scroll_ = used - width + 1;
    cursorScreenX_ = x - scroll_;
    shownCursor_ = cursor_;
}

QRect LineEdit::cursorRect() const {
    auto* self = const_cast<LineEdit*>(this);
    const QRect line = lineRect();
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    // In whole pixels, as Qt's edits place it.
    const int x = qRound(self->cursorX()) - qRound(scroll_) + line.x();
    return {x - width, line.y(), 2 * width + 1, line.height() + 1};
}

void LineEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = contentsRectForText();
    painter.setClipRect(contents);
    ensureLayout();
    const QRect line = lineRect();
    const QTextLine textLine = layout_->lineAt(0);
    const QPointF topLeft(line.x() - scroll_,
                          line.y() - (qRound(textLine.ascent()) - fontMetrics().ascent()));
    const QPalette& colours = palette();
    QList<QTextLayout::FormatRange> selections;
    const qsizetype from = std::max(selectionStart() - windowStart_, qsizetype{0});
    const qsizetype to = std::min(selectionEnd() - windowStart_, windowLength_);
    if (hasSelectedText() && to > from) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(from);
        range.length = static_cast<int>(to - from);
        range.format.setBackground(colours.brush(QPalette::Highlight));
        range.format.setForeground(colours.brush(QPalette::HighlightedText));
        selections.append(range);
    }
    painter.setPen(colours.color(QPalette::Text));
    layout_->draw(&painter, topLeft, selections, contents);
    const bool cursorWithSelection =
        style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this);
    if (((cursorShown_ && hasFocus()) || dropCaret_) && !preeditHidesCursor_ &&
        (!hasSelectedText() || cursorWithSelection))
        layout_->drawCursor(
            &painter, topLeft,
            static_cast<int>(cursor_ - windowStart_ + (preedit_.isEmpty() ? 0 : preeditCursor_)),
            style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
}

void LineEdit::resizeEvent(QResizeEvent*) { ensureCursorVisible(); }

void LineEdit::changeEvent(QEvent* Event) {
    switch (Event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
            invalidateLayout();
            ensureCursorVisible();
            update();
            break;
        default:
            break;
    }
    QWidget::changeEvent(Event);
}

void LineEdit::restartBlink() {
    if (!hasFocus()) return;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash >= 2)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    if (!cursorShown_) {
        cursorShown_ = true;
        updateCursor();
    }
}

void LineEdit::stopBlink() {
    blink_.stop();
    if (cursorShown_) {
        cursorShown_ = false;
        updateCursor();
    }
}

// A blink repaints the cursor's few columns, not the line.
void LineEdit::updateCursor() { update(cursorRect()); }

void LineEdit::timerEvent(QTimerEvent* Event) {
    if (Event->timerId() == blink_.timerId()) {
        cursorShown_ = !cursorShown_;
        updateCursor();
    } else if (Event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
    }
    QWidget::timerEvent(Event);
}

QSize LineEdit::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    const int height = std::max(metrics.height(), 14) + 2;
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize LineEdit::minimumSizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 2;
    const int width = metrics.maxWidth() + 2 * kHorizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

}  // namespace platform
