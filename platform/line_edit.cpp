// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The line edit's widget. What is laid out is a window of the text around
// the cursor, so a key in a text of millions of characters costs what it
// costs in a short one. The text tells each change (see the Observer's
// overrides), which keeps the window, the screen, input methods and
// assistive technology in step.
#include "platform/line_edit.h"

#include <QAccessible>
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
// The surrounding text an input method is given, on each side of the cursor.
constexpr qsizetype kSurroundingReach = 1024;

// Size itself is a valid result: it is the cursor position after the last character, so [0, Size]
// holds one more position than there are characters.
qsizetype clampTo(qsizetype Value, qsizetype Size) { return std::clamp<qsizetype>(Value, 0, Size); }

// Qt's accessibility and input method calls count in int. A position beyond INT_MAX is reported as
// INT_MAX instead of wrapping to a negative number.
int toInt(qsizetype Value) { return static_cast<int>(std::min<qsizetype>(Value, INT_MAX)); }

constexpr qsizetype kNone = -1;

}  // namespace

namespace {

// The X11 selection as the edit hands it over: the text it had when selected
// (shared, not copied) and the selected part of it, cut out only when a
// program asks for it.
class SelectionData final : public QMimeData {
  public:
    // From and Length belong to this snapshot of the text. QString shares its data until one side
    // changes it, so later edits leave the selection handed out here as it was.
    SelectionData(const QString& Text, qsizetype From, qsizetype Length)
        : text_(Text), from_(From), length_(Length) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& Type) const override {
        return Type == QLatin1String("text/plain");
    }

  protected:
    // Runs when a program asks for the text, so a huge selection costs no copy while it is merely
    // held.
    QVariant retrieveData(const QString& Type, QMetaType) const override {
        if (Type != QLatin1String("text/plain")) return {};
        return text_.mid(from_, length_);
    }

  private:
    QString text_;
    qsizetype from_, length_;
};

}  // namespace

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

void LineEdit::cut() {
    if (!hasSelectedText()) return;
    copy();
    line_.deleteSelection();
}

void LineEdit::copy() const {
    if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

void LineEdit::paste() {
    withClipboardText(QClipboard::Clipboard, [this](const QString& Clip) { line_.paste(Clip); });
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

// A composition ends where the selection changes, as in Qt's edits: the
// input method commits it, else it is dropped. An empty preedit sent after
// that then cancels nothing, and the new selection stays.
void LineEdit::selectionChanging() {
    if (preedit_.isEmpty()) return;
    QGuiApplication::inputMethod()->commit();
    if (preedit_.isEmpty()) return;
    preedit_.clear();
    preeditCursor_ = 0;
    preeditHidesCursor_ = false;
    preeditFormats_.clear();
    invalidateLayout();
    update();
}

// Selected text deleted is no longer there to be pasted with the middle
// button: the X11 selection goes with it, as GTK's edits let it go, and with
// it the program's copy of a long text.
void LineEdit::selectionRemoving() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

void LineEdit::replaced(qsizetype Position, const QString& Removed, const QString& Inserted) {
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
}

void LineEdit::textChanged() {
    if (onTextChanged) onTextChanged();
}

// The screen, the blink, input methods and assistive technology follow the
// cursor and selection.
void LineEdit::selected(qsizetype OldCursor, qsizetype OldAnchor) {
    ensureCursorVisible();
    update();
    restartBlink();
    updateMicroFocus();
    if (QAccessible::isActive()) {
        if (hasSelectedText() || OldCursor != OldAnchor) {
            QAccessibleTextSelectionEvent event(this, toInt(selectionStart()),
                                                toInt(selectionEnd()));
            event.setCursorPosition(toInt(cursorPosition()));
            QAccessible::updateAccessibility(&event);
        }
        notifyAccessibleCursor();
    }
}

void LineEdit::notifyAccessibleCursor() {
    QAccessibleTextCursorEvent event(this, toInt(cursorPosition()));
    QAccessible::updateAccessibility(&event);
}

qsizetype LineEdit::positionAt(QPoint Point, QTextLine::CursorPosition Mode) {
    ensureLayout();
    const qreal x = qreal(Point.x()) - lineRect().x() + scroll_;
    const int at = layout_->lineAt(0).xToCursor(x, Mode);
    return clampTo(windowStart_ + at, text().size());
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
        setSelection(is(K::DeleteEndOfLine) ? cursorPosition() : 0, text().size());
        copy();
        line_.deleteForward();
    } else if (is(K::MoveToStartOfLine) || is(K::MoveToStartOfBlock)) {
        // (Ctrl+Home and Ctrl+End, a document's ends, are left to the window.)
        line_.moveCursor(0, false);
    } else if (is(K::MoveToEndOfLine) || is(K::MoveToEndOfBlock)) {
        line_.moveCursor(text().size(), false);
    } else if (is(K::SelectStartOfLine) || is(K::SelectStartOfBlock)) {
        line_.moveCursor(0, true);
    } else if (is(K::SelectEndOfLine) || is(K::SelectEndOfBlock)) {
        line_.moveCursor(text().size(), true);
    } else if (is(K::MoveToNextChar) || is(K::MoveToPreviousChar) || is(K::SelectNextChar) ||
               is(K::SelectPreviousChar)) {
        // The arrow's way on the screen: in a right-to-left text, Right goes
        // back in it. With a selection the cursor moves from where it is, as
        // in Qt's own edits.
        const bool forward =
            (is(K::MoveToNextChar) || is(K::SelectNextChar)) != line_.rightToLeft();
        const bool mark = is(K::SelectNextChar) || is(K::SelectPreviousChar);
        line_.moveCursor(forward ? line_.nextCursorPosition(cursorPosition())
                                 : line_.previousCursorPosition(cursorPosition()),
                         mark);
    } else if (is(K::MoveToNextWord) || is(K::MoveToPreviousWord) || is(K::SelectNextWord) ||
               is(K::SelectPreviousWord)) {
        const bool forward =
            (is(K::MoveToNextWord) || is(K::SelectNextWord)) != line_.rightToLeft();
        const bool mark = is(K::SelectNextWord) || is(K::SelectPreviousWord);
        line_.moveCursor(
            forward ? line_.nextWord(cursorPosition()) : line_.previousWord(cursorPosition()),
            mark);
    } else if (is(K::DeleteStartOfWord)) {
        line_.deleteToWordEdge(false);
    } else if (is(K::DeleteEndOfWord)) {
        line_.deleteToWordEdge(true);
    } else if (is(K::Delete)) {
        line_.deleteForward();
    } else if (Event->key() == Qt::Key_Backspace && (Event->modifiers() & Qt::ControlModifier)) {
        // Ctrl with more modifiers than the shortcut has still takes a word,
        // and Backspace with any other modifiers a character, as in Qt's edits.
        line_.deleteToWordEdge(false);
    } else if (Event->key() == Qt::Key_Backspace) {
        line_.backspace();
    } else if (isAcceptableInput(Event)) {
        insert(Event->text());
    } else {
        return false;
    }
    return true;
}

void LineEdit::keyPressEvent(QKeyEvent* Event) {
    if (!handleKey(Event)) {
        // Left unaccepted, the key goes on to the parent widget, so a dialog still gets Return or
        // Escape.
        Event->ignore();
        return;
    }
    Event->accept();
    // Hands a selection made with the keys to X11. Where nothing is selected, the one handed over
    // before stays.
    copyToSelection();
    // Also for keys that moved nothing, so the cursor is shown steadily while keys are being
    // pressed.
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
            new SelectionData(text(), selectionStart(), selectionEnd() - selectionStart()),
            QClipboard::Selection);
}

// ---- input methods

void LineEdit::inputMethodEvent(QInputMethodEvent* Event) {
    const QString& commit = Event->commitString();
    // Where the surrounding text given to input methods starts: a selection
    // they ask for is counted from there.
    const qsizetype surrounding = std::max<qsizetype>(cursorPosition() - kSurroundingReach, 0);
    const bool input =
        !commit.isEmpty() || Event->preeditString() != preedit_ || Event->replacementLength() > 0;
    // The old composition gives way to the new one, whatever comes.
    preedit_.clear();
    // Input replaces the selection first, as in Qt's edits; a replacement is
    // then counted from where the cursor is. One that reaches outside the
    // text is ignored: the commit goes in at the cursor.
    line_.beginBatch();
    if (input) line_.removeSelectedText();
    const qsizetype start = Event->replacementStart(), length = Event->replacementLength();
    qsizetype from = cursorPosition(), count = 0, after = cursorPosition() + commit.size();
    if (cursorPosition() + start >= 0 && cursorPosition() + start + length <= text().size()) {
        from = cursorPosition() + start;
        count = length;
        after = !commit.isEmpty() ? from + commit.size()
                : start <= 0      ? cursorPosition() - std::min<qsizetype>(-start, length)
                                  : cursorPosition();
    }
    if (!commit.isEmpty() || count > 0) {
        // The replaced part is taken as a selection, so undo selects it again.
        line_.place(from + count, from);
        line_.removeSelectedText();
        line_.place(from, from);
        line_.insertText(commit);
        line_.trimHistory();
        if (line_.cursor() != after) {
            line_.place(after, after);
            ensureCursorVisible();
            updateMicroFocus();
        }
    }
    line_.endBatch();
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
    const qsizetype from = std::max<qsizetype>(cursorPosition() - kSurroundingReach, 0);
    const qsizetype to = std::min(cursorPosition() + kSurroundingReach, text().size());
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
            return toInt(cursorPosition() - from);
        case Qt::ImAnchorPosition:
            return toInt(std::clamp(line_.anchor(), from, to) - from);
        case Qt::ImSurroundingText:
            return text().mid(from, to - from);
        case Qt::ImCurrentSelection: {
            const qsizetype s = std::clamp(selectionStart(), from, to);
            return text().mid(s, std::clamp(selectionEnd(), from, to) - s);
        }
        case Qt::ImAbsolutePosition:
            return toInt(cursorPosition());
        case Qt::ImTextBeforeCursor:
            return text().mid(from, cursorPosition() - from);
        case Qt::ImTextAfterCursor:
            return text().mid(cursorPosition(), to - cursorPosition());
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
    // A drag is measured from the last press, whichever began it.
    const QPoint at = Event->position().toPoint();
    dragFrom_ = at;
    if (Event->button() == Qt::RightButton) return;
    if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->commit();
    if (Event->button() == Qt::LeftButton && tripleClick_.isActive() &&
        (at - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        // The timer goes on: a fourth click in time selects all again.
        selectAll();
        return;
    }
    const bool mark = Event->modifiers() & Qt::ShiftModifier;
    // A press on a selected character may begin dragging the selection, as
    // in Qt's edits with dragging enabled: by a move, or by holding the
    // button; a release before then deselects.
    if (Event->button() == Qt::LeftButton && !mark && hasSelectedText()) {
        const qsizetype on = positionAt(at, QTextLine::CursorOnCharacter);
        if (on >= selectionStart() && on < selectionEnd()) {
            if (!dragTimer_.isActive()) dragTimer_.start(QApplication::startDragTime(), this);
            return;
        }
    }
    selecting_ = Event->button() == Qt::LeftButton;
    line_.moveCursor(positionAt(at), mark);
}

void LineEdit::mouseMoveEvent(QMouseEvent* Event) {
    if (dragTimer_.isActive() && (Event->buttons() & Qt::LeftButton)) {
        if ((Event->position().toPoint() - dragFrom_).manhattanLength() >
            QApplication::startDragDistance())
            dragSelection();
        return;
    }
    if (selecting_ && (Event->buttons() & Qt::LeftButton))
        line_.moveCursor(positionAt(Event->position().toPoint()), true);
}

// The selected text goes along with the mouse as a copy, as Qt's edits
// offer it: dropped anywhere, here too, it stays here as well.
void LineEdit::dragSelection() {
    dragTimer_.stop();
    auto* mime = new QMimeData;
    mime->setText(selectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

// Text dragged over the edit shows where it would go with the cursor (the
// drop caret), as in Qt's edits; dropped, it goes there.
void LineEdit::dragEnterEvent(QDragEnterEvent* Event) { dragMoveEvent(Event); }

void LineEdit::dragMoveEvent(QDragMoveEvent* Event) {
    if (!Event->mimeData()->hasText()) return Event->ignore();
    Event->acceptProposedAction();
    line_.moveCursor(positionAt(Event->position().toPoint()), false);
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
    line_.moveCursor(at, false);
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
    if (Event->button() == Qt::LeftButton && dragTimer_.isActive()) {
        dragTimer_.stop();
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
    const auto [start, end] = line_.wordAt(positionAt(Event->position().toPoint()));
    line_.select(start, end);
    tripleClickPoint_ = Event->position().toPoint();
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

// ---- focus, menu, painting

void LineEdit::focusInEvent(QFocusEvent* Event) {
    const Qt::FocusReason reason = Event->reason();
    // Reaching the edit by keyboard selects its text, ready to be typed over. A selection kept
    // from before is left as it is.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    restartBlink();
    update();
}

void LineEdit::focusOutEvent(QFocusEvent* Event) {
    const Qt::FocusReason reason = Event->reason();
    // Switching windows or opening a popup keeps the selection; the edit's own menu needs it for
    // Cut and Copy.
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
    add("Delete", QKeySequence::UnknownKey, "edit-delete", hasSelectedText(),
        [this] { line_.deleteSelection(); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "edit-select-all",
        !text().isEmpty() && selectionEnd() - selectionStart() < text().size(),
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

// The style decides how much room its frame takes; lineRect() places the text inside what is left.
QRect LineEdit::contentsRectForText() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

QRect LineEdit::lineRect() const {
    const QRect r = contentsRectForText();
    const int height = fontMetrics().height();
    // Centred, with an odd remainder rounded up: a height of 21 and a font of 16 give (5 + 1) / 2,
    // so the line starts 3 below the top.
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
    qsizetype start = 0, length = text().size();
    const qsizetype window = windowFor();
    if (text().size() > window) {
        // The window stays while the cursor is well inside it; else it is
        // laid out afresh with the cursor in its middle. Both are reckoned
        // in characters that take room on the line (see spacingWalk).
        const qsizetype margin = window / 4, cursor = cursorPosition(), size = text().size();
        start = windowStart_;
        const qsizetype end = start + windowLength_;
        const bool inside = windowSize_ == window && end <= size &&
                            (start == 0 || spacingWalk(cursor, margin, true, start) >= margin) &&
                            (end == size || spacingWalk(cursor, margin, false, end) >= margin);
        // Laid out and still wanted: nothing to look for.
        if (inside && layoutValid_) return;
        {
            qsizetype stop = 0;
            if (inside) {
                stop = start;
                spacingWalk(start, window, false, size, &stop);
            } else {
                // Half before the cursor, half after; near an end of the text,
                // the other side takes what this one lacks.
                const qsizetype before = spacingWalk(cursor, window / 2, true, 0, &start);
                const qsizetype after = spacingWalk(cursor, window - before, false, size, &stop);
                if (after < window - before) spacingWalk(cursor, window - after, true, 0, &start);
            }
            // Neither edge cuts a grapheme cluster, which would be drawn
            // broken (its marks on a dotted circle): the start goes back to
            // the cluster's start, the end on to its end. Of a cluster longer
            // than the window, the start goes on past it where the cursor is
            // after it, and the end stays: the marks cut off there are
            // stacked out of sight above the first thousands.
            if (start > 0) {
                qsizetype edge = line_.clusterEdge(start, true, kWindowLength);
                if (edge == kNone) edge = line_.clusterEdge(start, false, kWindowLength);
                if (edge != kNone && edge <= cursorPosition()) start = edge;
            }
            if (stop < text().size()) {
                const qsizetype edge = line_.clusterEdge(stop, false, kWindowLength);
                if (edge != kNone) stop = edge;
            }
            // Not in the middle of a pair, whatever: the window starts after
            // it, and ends after it.
            if (start > 0 && text().at(start).isLowSurrogate()) ++start;
            if (stop < text().size() && text().at(stop).isLowSurrogate()) ++stop;
            length = stop - start;
        }
    }
    windowSize_ = window;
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
    QString shown = text().mid(start, length);
    for (QChar& c : shown)
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
            c = QChar(u' ');
    layout_->setText(shown);
    layout_->setFont(font());
    const qsizetype preeditAt = cursorPosition() - start;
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

// Walks from From back (or on) over characters until Count of them that take
// room on the line have been passed, or Bound is reached, or the walk has
// gone kWindowLength characters farther than Count; returns how many were
// passed and puts where it stopped in To. A combining mark, a joiner or the
// second half of a pair takes none: a window reckoned in characters alone
// would be narrower than the line where many of them stand.
qsizetype LineEdit::spacingWalk(qsizetype From, qsizetype Count, bool Back, qsizetype Bound,
                                qsizetype* To) const {
    const QChar* c = text().constData();
    const qsizetype limit = Count + 4 * kWindowLength;
    qsizetype at = From, passed = 0;
    for (qsizetype walked = 0; passed < Count && (Back ? at > Bound : at < Bound) && walked < limit;
         ++walked) {
        const QChar here = Back ? c[--at] : c[at++];
        const QChar::Category kind = here.category();
        if (!here.isLowSurrogate() && kind != QChar::Mark_NonSpacing &&
            kind != QChar::Mark_Enclosing && kind != QChar::Other_Format)
            ++passed;
    }
    if (To) *To = at;
    return passed;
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
        scroll_ = qRound(cursorX()) + (ShownCursor < cursorPosition() ? -lineRect().width() : 1);
}

qreal LineEdit::cursorX() {
    ensureLayout();
    const qsizetype at = cursorPosition() - windowStart_;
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
    const bool reachesEnd = windowStart_ + windowLength_ == text().size();
    if (windowStart_ == 0 && reachesEnd && used <= width)
        scroll_ = line_.rightToLeft() ? used - width + 1 : 0;
    else if (x - scroll_ >= width)
        scroll_ = x - width + 1;
    else if (x - scroll_ < 0 && scroll_ < used)
        scroll_ = x;
    else if (reachesEnd && used - scroll_ < width)
        scroll_ = used - width + 1;
    cursorScreenX_ = x - scroll_;
    shownCursor_ = cursorPosition();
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
        layout_->drawCursor(&painter, topLeft,
                            static_cast<int>(cursorPosition() - windowStart_ +
                                             (preedit_.isEmpty() ? 0 : preeditCursor_)),
                            style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
}

// The width decides how far the text is scrolled and whether it fits at all.
void LineEdit::resizeEvent(QResizeEvent*) { ensureCursorVisible(); }

void LineEdit::changeEvent(QEvent* Event) {
    switch (Event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
            // The font is stored in the layout, and the style's margins decide the room for it, so
            // both the layout and the scroll are worked out again.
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
    // The cursor is not drawn without the focus, so there is nothing to blink.
    if (!hasFocus()) return;
    // The flash time covers a full cycle, shown and hidden, so 1000 gives a timer of 500. Below 2
    // half of it would be 0, so the timer stops and the cursor stays shown.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash >= 2)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    // Starting the timer again gives the cursor a full interval on the screen after each move or
    // key.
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
    } else if (Event->timerId() == dragTimer_.timerId()) {
        dragSelection();
    }
    QWidget::timerEvent(Event);
}

QSize LineEdit::sizeHint() const {
    // Applies the style and its font first, so the metrics below are the ones the edit will be
    // drawn with.
    ensurePolished();
    const QFontMetrics metrics(font());
    const int height = std::max(metrics.height(), 14) + 2;
    // Room for 17 letters x: at 7 pixels each, 119 and the two margins give 123, before the style
    // adds its frame.
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize LineEdit::minimumSizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 2;
    // Room for one character, the font's widest, so that some text can be seen at the smallest
    // size.
    const int width = metrics.maxWidth() + 2 * kHorizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

}  // namespace platform
