// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Our line edit against Qt's: the same operations (keys, typing, input method
// events, the clipboard, API calls) go to both, and after every one their
// text, cursor, selection and undo/redo availability must agree. First a table
// of named sequences where the two once differed, then random sequences for a
// bounded time:
//   TIVOLAN_DIFF_START    the number the first sequence is drawn from (else
//                         one from the clock; printed either way, so a run
//                         can be repeated)
//   TIVOLAN_DIFF_SECONDS  how long random sequences run (default 10)
//   TIVOLAN_DIFF_REPEAT   at most this many sequences (default: no limit)
// A divergence prints the shortest sequence found that still shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/line_edit.h"

namespace {

using platform::LineEdit;

// One operation, applied alike to either edit.
struct Op {
    enum Kind {
        Key,           // key with modifiers and the text it types
        SetText,       // text
        SetCursor,     // a
        SetSelection,  // a, b (start, length)
        Insert,        // text
        Undo,
        Redo,
        SelectAll,
        Deselect,
        Preedit,  // text: an input method's composition
        Commit,   // text, a, b: commit string, replacement start and length
        Mouse,    // a: x in the widget; b: a MouseAction; text: what is dropped
                  // (for a drag: where the button goes, held, from a)
    } kind;
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
    int a = 0, b = 0;

    static std::string quote(const QString& s) {
        std::string out = "\"";
        for (QChar c : s) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
                out += static_cast<char>(c.unicode());
            else
                out +=
                    "\\u" + QString::number(c.unicode(), 16).rightJustified(4, u'0').toStdString();
        }
        return out + "\"";
    }
    std::string describe() const {
        const auto quoted = [](const QString& s) {
            if (s.size() > 40)
                return Op::quote(s.left(20)) + "... (" + std::to_string(s.size()) + " chars)";
            return Op::quote(s);
        };
        switch (kind) {
            case Key: {
                QString name =
                    QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))).toString();
                if (modifiers & Qt::KeypadModifier) name = "Keypad+" + name;
                return "key " + name.toStdString() + (text.isEmpty() ? "" : " " + quoted(text));
            }
            case SetText:
                return "setText " + quoted(text);
            case SetCursor:
                return "setCursorPosition " + std::to_string(a);
            case SetSelection:
                return "setSelection " + std::to_string(a) + " " + std::to_string(b);
            case Insert:
                return "insert " + quoted(text);
            case Undo:
                return "undo()";
            case Redo:
                return "redo()";
            case SelectAll:
                return "selectAll()";
            case Deselect:
                return "deselect()";
            case Preedit:
                return "preedit " + quoted(text);
            case Commit:
                return "commit " + quoted(text) + " replacing " + std::to_string(a) + " " +
                       std::to_string(b);
            case Mouse: {
                static const char* what[] = {"press",     "release", "double click",
                                             "drag over", "drop ",   "press and drag"};
                return what[b] + (b == 4 ? quoted(text) : std::string()) + " at x " +
                       std::to_string(a) + (b == 5 ? " to x " + text.toStdString() : "");
            }
        }
        return "?";
    }
};

enum MouseAction { Press, Release, DoubleClick, DragOver, Drop, PressAndDrag };
Op mouse(MouseAction Action, int X, const QString& Text = {}) {
    return {Op::Mouse, 0, {}, Text, X, Action};
}

Op key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier, QString Text = {}) {
    return {Op::Key, Key, Modifiers, std::move(Text)};
}
Op type(const QString& Text) {
    const QChar c = Text.at(0);
    const int code = c.unicode() < 0x80 && c.isLetterOrNumber() ? c.toUpper().unicode()
                     : c == u' '                                ? int(Qt::Key_Space)
                                                                : int(Qt::Key_unknown);
    return {Op::Key, code, Qt::NoModifier, Text};
}
Op op(Op::Kind Kind, int A = 0, int B = 0) { return {Kind, 0, {}, {}, A, B}; }
Op op(Op::Kind Kind, const QString& Text, int A = 0, int B = 0) {
    return {Kind, 0, {}, Text, A, B};
}

// What is compared after each step.
struct State {
    QString text;
    qsizetype cursor, selectionStart, selectionEnd;
    bool undo, redo;
    int cursorX = 0;  // where the cursor is drawn, in the widget
    QString dragged;  // what a drag that began in the step offered
    bool operator==(const State&) const = default;
    std::string describe() const {
        const std::string shown = text.size() > 40 ? Op::quote(text.left(20)) + "... (" +
                                                         std::to_string(text.size()) + " chars)"
                                                   : Op::quote(text);
        return "text " + shown + " cursor " + std::to_string(cursor) + " selection [" +
               std::to_string(selectionStart) + "," + std::to_string(selectionEnd) + ") undo " +
               (undo ? "yes" : "no") + " redo " + (redo ? "yes" : "no") + " cursor x " +
               std::to_string(cursorX) +
               (dragged.isEmpty() ? "" : " dragged " + Op::quote(dragged));
    }
};

void sendKey(QWidget* Widget, const Op& O) {
    QKeyEvent press(QEvent::KeyPress, O.key, O.modifiers, O.text);
    QApplication::sendEvent(Widget, &press);
    QKeyEvent release(QEvent::KeyRelease, O.key, O.modifiers, O.text);
    QApplication::sendEvent(Widget, &release);
}

void sendMouse(QWidget* Widget, const Op& O) {
    const QPointF at(O.a, Widget->height() / 2);
    const QPointF global = Widget->mapToGlobal(at);
    switch (O.b) {
        case Press:
        case Release:
        case DoubleClick: {
            const QEvent::Type type = O.b == Press     ? QEvent::MouseButtonPress
                                      : O.b == Release ? QEvent::MouseButtonRelease
                                                       : QEvent::MouseButtonDblClick;
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              O.b == Release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Widget, &event);
            break;
        }
        case DragOver:
        case Drop: {
            // Text dragged in from another program. Qt delivers a drop only to
            // the widget that took the last drag's entry: each drop enters
            // first.
            QMimeData mime;
            mime.setText(O.text.isEmpty() ? QStringLiteral("dropped") : O.text);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime,
                                  Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Widget, &enter);
            QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime,
                                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Widget, &move);
            if (O.b == Drop) {
                QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                                Qt::NoModifier);
                QApplication::sendEvent(Widget, &drop);
            }
            break;
        }
        case PressAndDrag: {
            // The button pressed at a and moved, held, to the x in text: a
            // drag where it began on the selection. The offscreen platform
            // ends a drag at once, dropping nothing; what it offered is
            // compared (see Pair::takeDrag).
            const QPointF to(O.text.toInt(), at.y());
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(Widget, &press);
            QMouseEvent move(QEvent::MouseMove, to, Widget->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Widget, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, to, Widget->mapToGlobal(to),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Widget, &release);
            break;
        }
    }
}

void sendInputMethod(QWidget* Widget, const Op& O) {
    if (O.kind == Op::Preedit) {
        QInputMethodEvent event(
            O.text, {{QInputMethodEvent::Cursor, static_cast<int>(O.text.size()), 1, {}}});
        QApplication::sendEvent(Widget, &event);
    } else {
        QInputMethodEvent event;
        event.setCommitString(O.text, O.a, O.b);
        QApplication::sendEvent(Widget, &event);
    }
}

// The two edits side by side, each in its own window of the same size.
struct Pair {
    QLineEdit ref;
    LineEdit ours;

    Pair() {
        ref.setMaxLength(INT_MAX);
        ref.setDragEnabled(true);  // as ours
        for (QWidget* w : {static_cast<QWidget*>(&ref), static_cast<QWidget*>(&ours)})
            w->resize(160, 24);
    }

    template <class Edit>
    static State stateOf(const Edit& E) {
        const bool selected = E.hasSelectedText();
        const qsizetype start = selected ? E.selectionStart() : E.cursorPosition();
        const qsizetype end = selected ? E.selectionEnd() : E.cursorPosition();
        return {E.text(),
                E.cursorPosition(),
                start,
                end,
                E.isUndoAvailable(),
                E.isRedoAvailable(),
                cursorXOf(E),
                {}};
    }
    // Qt's edit tells input methods a rectangle 5 pixels left of the cursor's
    // line, ours one of the cursor's width. Qt's scrolls as it paints: both
    // are painted first.
    static int cursorXOf(const QLineEdit& E) {
        const_cast<QLineEdit&>(E).grab();
        return E.inputMethodQuery(Qt::ImCursorRectangle).toRect().x() + 5;
    }
    static int cursorXOf(const LineEdit& E) {
        const_cast<LineEdit&>(E).grab();
        return E.cursorRect().x() + E.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &E);
    }

    template <class Edit>
    static void apply(Edit& E, const Op& O) {
        switch (O.kind) {
            case Op::Key:
                sendKey(&E, O);
                break;
            case Op::SetText:
                E.setText(O.text);
                break;
            case Op::SetCursor:
                E.setCursorPosition(O.a);
                break;
            case Op::SetSelection:
                E.setSelection(O.a, O.b);
                break;
            case Op::Insert:
                E.insert(O.text);
                break;
            case Op::Undo:
                E.undo();
                break;
            case Op::Redo:
                E.redo();
                break;
            case Op::SelectAll:
                E.selectAll();
                break;
            case Op::Deselect:
                E.deselect();
                break;
            case Op::Preedit:
            case Op::Commit:
                sendInputMethod(&E, O);
                break;
            case Op::Mouse:
                sendMouse(&E, O);
                break;
        }
    }

    // What a drag begun in the edit offered (its text and the actions it
    // allowed), and the drag gone, so that the next step starts without one.
    static QString takeDrag(QWidget& E) {
        QString offered;
        for (QDrag* drag : E.findChildren<QDrag*>()) {
            offered = drag->mimeData()->text() +
                      (drag->supportedActions() == Qt::CopyAction ? " (copy)" : " (copy or move)");
            delete drag;
        }
        return offered;
    }

    // Both take the step; the clipboard is set anew before each, so that a
    // copy by one edit cannot feed the other's paste.
    std::pair<State, State> step(const Op& O, const QString& Clipboard) {
        QApplication::clipboard()->setText(Clipboard);
        apply(ref, O);
        const QString refDrag = takeDrag(ref);
        const QString refClip = QApplication::clipboard()->text();
        QApplication::clipboard()->setText(Clipboard);
        apply(ours, O);
        State r = stateOf(ref), o = stateOf(ours);
        r.dragged = refDrag;
        o.dragged = takeDrag(ours);
        // What one edit put on the clipboard must be what the other put there.
        if (refClip != QApplication::clipboard()->text()) o.text += "  [clipboard differs]";
        return {r, o};
    }
};

const QString kClipboard = QStringLiteral("p, q");

// Runs Ops on a fresh pair; the index of the first step after which the two
// differ, with both states, or nothing.
struct Divergence {
    size_t step;
    State ref, ours;
};
// An input method's replacement reaching outside the text: Qt's edit pads the
// text with spaces for it, ours ignores it (a difference on purpose, tested
// on its own), so the random sequences leave it out.
bool outsideText(const QLineEdit& Ref, const Op& O) {
    if (O.kind != Op::Commit || (O.text.isEmpty() && O.b == 0)) return false;
    const qsizetype selected = Ref.hasSelectedText() ? Ref.selectedText().size() : 0;
    const qsizetype at =
        (Ref.hasSelectedText() ? Ref.selectionStart() : Ref.cursorPosition()) + O.a;
    return at < 0 || at + O.b > Ref.text().size() - selected;
}

// With a bounded history, ours may have let old steps go where Qt's keeps
// them: then whether undo is available is not compared.
// Named cases are compared throughout; random ones stop at a composition
// left open under keys (see Generator::sequence).
std::optional<Divergence> run(const std::vector<Op>& Ops, bool BoundedHistory = false,
                              bool Named = false) {
    Pair pair;
    bool composing = false;
    for (size_t i = 0; i < Ops.size(); ++i) {
        if (outsideText(pair.ref, Ops[i])) continue;
        // A random click or drop lands on the same character in both only
        // while nothing is scrolled: each may scroll a long text a pixel
        // otherwise.
        if (!Named && Ops[i].kind == Op::Mouse &&
            pair.ref.fontMetrics().horizontalAdvance(pair.ref.text()) >=
                pair.ours.lineRect().width() - 4)
            continue;
        // Keys over an open composition: see Generator::sequence.
        const bool im = Ops[i].kind == Op::Preedit || Ops[i].kind == Op::Commit;
        // (Ours also ends a composition where undo or the API changes the
        // selection, so that its cancel cannot delete what is then selected.)
        if (composing && !Named && !im) return std::nullopt;
        if (im) composing = Ops[i].kind == Op::Preedit && !Ops[i].text.isEmpty();
        auto [r, o] = pair.step(Ops[i], kClipboard);
        // Qt's edit lets the cursor or selection leave the text (a word move
        // over a composition, say): a fault of its own, not followed.
        if (r.cursor > r.text.size() || r.selectionStart < 0 || r.selectionEnd > r.text.size())
            return std::nullopt;
        if (BoundedHistory) r.undo = o.undo;
        // Nor one where Qt's edit drags nothing (a selection it kept inside
        // after a redo emptied the text): ours drags only selected text.
        if (r.dragged.startsWith(u' ')) r.dragged = o.dragged;
        // Nor one where Qt's edit leaves the cursor outside its line (after
        // a long deletion, or a composition that widened the text): ours
        // keeps it in view.
        // Where the cursor is drawn is compared in the named cases only: how
        // far each edit scrolls in a long text may differ by a pixel or a
        // character's width.
        const QRect line = pair.ours.lineRect();
        if (!Named || r.cursorX < line.left() || r.cursorX > line.right()) r.cursorX = o.cursorX;
        if (!(r == o)) return Divergence{i, r, o};
    }
    return std::nullopt;
}

// The sequence cut to its steps up to the divergence, then without each
// step that the divergence does not need, as long as any can go.
std::vector<Op> minimise(std::vector<Op> Ops) {
    if (const auto d = run(Ops)) Ops.resize(d->step + 1);
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (size_t i = Ops.size(); i-- > 0;) {
            std::vector<Op> fewer = Ops;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            if (const auto d = run(fewer)) {
                fewer.resize(d->step + 1);
                Ops = std::move(fewer);
                shorter = true;
            }
        }
    }
    return Ops;
}

std::string report(const std::vector<Op>& Ops, bool BoundedHistory = false, bool Named = false) {
    std::string out;
    const auto d = run(Ops, BoundedHistory, Named);
    for (size_t i = 0; i < Ops.size(); ++i) out += "  " + Ops[i].describe() + "\n";
    if (d)
        out += "  then QLineEdit: " + d->ref.describe() +
               "\n  ours:           " + d->ours.describe() + "\n";
    return out;
}

// ---- the named cases

struct Named {
    const char* name;
    std::vector<Op> ops;
    bool boundedHistory = false;
};

constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;

std::vector<Named> namedCases() {
    const QString cluster = "a" + QString(300, QChar(0x0301)) + "b";
    QString forty(40'000, u'4');
    return {
        // Never losing what the user typed.
        {"input method cancel keeps a selection made while composing",
         {op(Op::SetText, "hello world"), op(Op::Preedit, "x"), key(Qt::Key_A, Ctrl),
          op(Op::Preedit, "")}},
        {"input method cancel keeps a selection made by Shift+Home",
         {op(Op::SetText, "hello"), op(Op::Preedit, "x"), key(Qt::Key_Home, Shift),
          op(Op::Preedit, "")}},
        {"input method cancel keeps a selection made by the API",
         {op(Op::SetText, "hello"), op(Op::Preedit, "x"), op(Op::SetSelection, 1, 3),
          op(Op::Preedit, "")}},
        {"undo of deleting two long pastes",
         {op(Op::Insert, forty), op(Op::Insert, forty), key(Qt::Key_A, Ctrl), key(Qt::Key_Delete),
          key(Qt::Key_Z, Ctrl)},
         true},
        {"redo of a long paste undone",
         {op(Op::Insert, QString(100'000, u'1')), key(Qt::Key_Z, Ctrl), op(Op::Redo)},
         true},
        {"undo of a long selection typed over",
         {op(Op::Insert, QString(100'000, u'1')), key(Qt::Key_A, Ctrl), type("1"),
          key(Qt::Key_Z, Ctrl)},
         true},
        // Row 1: words as Qt's edits find them.
        {"Ctrl+Backspace after punctuation",
         {op(Op::SetText, "hello, world!"), key(Qt::Key_Backspace, Ctrl)}},
        {"Ctrl+Backspace in a number", {op(Op::SetText, "12.5"), key(Qt::Key_Backspace, Ctrl)}},
        {"Ctrl+Right stops at a dot",
         {op(Op::SetText, "foo.bar"), op(Op::SetCursor, 0), key(Qt::Key_Right, Ctrl)}},
        {"Ctrl+Left over separators and spaces",
         {op(Op::SetText, "foo,  bar; baz"), key(Qt::Key_Left, Ctrl), key(Qt::Key_Left, Ctrl),
          key(Qt::Key_Left, Ctrl), key(Qt::Key_Left, Ctrl), key(Qt::Key_Left, Ctrl)}},
        {"Ctrl+Shift+Right and Ctrl+Delete",
         {op(Op::SetText, "a.b c"), op(Op::SetCursor, 0), key(Qt::Key_Right, Ctrl | Shift),
          key(Qt::Key_Right, Ctrl | Shift), op(Op::SetCursor, 1), key(Qt::Key_Delete, Ctrl)}},
        {"words across long runs, after edits inside them",
         {op(Op::SetText,
             QString(3000, u'7') + "," + QString(5000, u'8') + " " + QString(100, u'9')),
          key(Qt::Key_Left, Ctrl),
          key(Qt::Key_Left, Ctrl),
          key(Qt::Key_Left, Ctrl),
          key(Qt::Key_Left, Ctrl),
          key(Qt::Key_Right, Ctrl),
          key(Qt::Key_Right, Ctrl),
          op(Op::SetCursor, 4000),
          type("."),
          key(Qt::Key_Left, Ctrl),
          key(Qt::Key_Left, Ctrl),
          op(Op::SetCursor, 130),
          key(Qt::Key_Delete),
          key(Qt::Key_Right, Ctrl | Shift),
          key(Qt::Key_Right, Ctrl),
          key(Qt::Key_Backspace, Ctrl),
          op(Op::SetCursor, 8000),
          key(Qt::Key_Backspace, Ctrl),
          key(Qt::Key_Z, Ctrl),
          key(Qt::Key_Z, Ctrl)}},
        // Row 2: an arrow with a selection moves from the cursor.
        {"Left with a selection",
         {op(Op::SetText, "abcdef"), key(Qt::Key_Left, Shift), key(Qt::Key_Left, Shift),
          key(Qt::Key_Left)}},
        {"Right with a selection",
         {op(Op::SetText, "abcdef"), op(Op::SetSelection, 4, -2), key(Qt::Key_Right)}},
        // Row 3.
        {"Ctrl+Home and Ctrl+Shift+End",
         {op(Op::SetText, "abc"), op(Op::SetCursor, 1), key(Qt::Key_Home, Ctrl),
          key(Qt::Key_End, Ctrl | Shift)}},
        // Row 4.
        {"Ctrl with a keypad digit",
         {op(Op::SetText, "1"), key(Qt::Key_5, Ctrl | Qt::KeypadModifier, "5")}},
        // Row 5: undo grouping and what undo selects.
        {"a cursor key that does not move keeps the typing step",
         {type("a"), type("b"), key(Qt::Key_Right), type("c"), key(Qt::Key_Z, Ctrl)}},
        {"undo of a deleted selection selects it",
         {op(Op::SetText, "hello world"), op(Op::SetSelection, 2, 5), key(Qt::Key_Delete),
          key(Qt::Key_Z, Ctrl)}},
        // Row 7: Delete takes the whole cluster the API put the cursor into.
        {"Delete inside a joined emoji",
         {op(Op::SetText, QString::fromUtf16(u"\U0001F469\u200D\U0001F469x")), op(Op::SetCursor, 2),
          key(Qt::Key_Delete)}},
        {"Delete inside a conjunct",
         {op(Op::SetText, QString::fromUtf16(u"\u0915\u094D\u0937a")), op(Op::SetCursor, 1),
          key(Qt::Key_Delete)}},
        // Row 8: an input method's replacement (for one outside the text see
        // below).
        {"replacement with a selection",
         {op(Op::SetText, "abcdef"), op(Op::SetSelection, 2, 2), op(Op::Commit, "x", -1, 1)}},
        // Rows 6, 11, 13: where the cursor is drawn, to the pixel. A
        // right-to-left text that fits stands where Qt's puts it; a tab
        // reaches to a tab stop; an overflowing text deleted at its end
        // scrolls back as there.
        {"a short right-to-left text stands where Qt's edit puts it",
         {op(Op::SetText, QString::fromUtf16(u"\u05e9\u05dc\u05d5\u05dd")), op(Op::SetCursor, 0),
          key(Qt::Key_End), op(Op::SetCursor, 2)}},
        {"a tab is drawn to a tab stop",
         {op(Op::SetText, "a\tb"), op(Op::SetCursor, 2), key(Qt::Key_End)}},
        {"an overflowing text, Backspace at its end",
         {op(Op::SetText, QString(60, u'7') + "abcdefghijklmnopq"), key(Qt::Key_Backspace),
          key(Qt::Key_Backspace), key(Qt::Key_Backspace), key(Qt::Key_Backspace),
          key(Qt::Key_Backspace), key(Qt::Key_Backspace), key(Qt::Key_Backspace),
          key(Qt::Key_Backspace), key(Qt::Key_Backspace), key(Qt::Key_Backspace),
          key(Qt::Key_Backspace), key(Qt::Key_Backspace), key(Qt::Key_Home), key(Qt::Key_End)}},
        // Row 9: a fourth click in time selects all again.
        {"a fourth click after a triple click",
         {op(Op::SetText, "abc def ghi"), mouse(DoubleClick, 30), mouse(Release, 30),
          mouse(Press, 30), mouse(Release, 30), mouse(Press, 30), mouse(Release, 30)}},
        {"a double click, then a click elsewhere",
         {op(Op::SetText, "abc def ghi"), mouse(DoubleClick, 30), mouse(Release, 30),
          mouse(Press, 60), mouse(Release, 60)}},
        // Row 10: a press in the selection deselects on release, as with
        // dragging enabled; text dragged in moves the cursor where it would
        // go, and dropped goes in there as a step of its own; the selection
        // dragged out is offered as a copy.
        {"text dragged over",
         {op(Op::SetText, "abc def"), mouse(DragOver, 20), mouse(DragOver, 40)}},
        {"a click in the selection",
         {op(Op::SetText, "abc def"), op(Op::SetSelection, 0, 7), mouse(Press, 20),
          mouse(Release, 20)}},
        {"text dropped, undone and redone",
         {op(Op::SetText, "abc def"), type("g"), mouse(Drop, 20, "xy"), key(Qt::Key_Z, Ctrl),
          key(Qt::Key_Z, Ctrl | Shift), key(Qt::Key_Z, Ctrl), key(Qt::Key_Z, Ctrl)}},
        {"text dropped beside a selection, then typed after",
         {op(Op::SetText, "abc def"), op(Op::SetSelection, 0, 3), mouse(Drop, 40, "xy"), type("q"),
          key(Qt::Key_Z, Ctrl)}},
        {"text dropped past the end and at the start",
         {op(Op::SetText, "abc"), mouse(Drop, 150, "1 2"), mouse(Drop, 0, "-"),
          key(Qt::Key_Z, Ctrl)}},
        {"the selection dragged out",
         {op(Op::SetText, "abc def ghi"), op(Op::SetSelection, 4, 3), mouse(PressAndDrag, 35, "90"),
          type("x")}},
        {"a drag begun beside the selection selects",
         {op(Op::SetText, "abc def ghi"), op(Op::SetSelection, 4, 3),
          mouse(PressAndDrag, 70, "20")}},
        {"a drag begun on the selection's last character",
         {op(Op::SetText, "abc def"), op(Op::SetSelection, 0, 3), mouse(PressAndDrag, 18, "60")}},
        // Row 12: one long cluster moves and goes as one.
        {"Right and Delete over a long cluster",
         {op(Op::SetText, cluster), op(Op::SetCursor, 0), key(Qt::Key_Right), op(Op::SetCursor, 0),
          key(Qt::Key_Delete)}},
    };
}

// A press on each pixel of a selection and around it: on a selected
// character it may begin a drag, and a release then deselects; elsewhere it
// moves the cursor.
std::vector<Named> pressesOnTheSelection() {
    std::vector<Named> cases;
    static std::vector<std::string> names;
    names.clear();
    for (int x = 0; x < 50; ++x) names.push_back("a press at x " + std::to_string(x));
    for (int x = 0; x < 50; ++x)
        cases.push_back({names[static_cast<size_t>(x)].c_str(),
                         {op(Op::SetText, "abc def"), op(Op::SetSelection, 1, 3), mouse(Press, x),
                          mouse(Release, x)}});
    return cases;
}

TEST(LineEditDiff, NamedCasesAgreeWithQtsLineEdit) {
    std::vector<Named> cases = namedCases();
    for (Named& n : pressesOnTheSelection()) cases.push_back(std::move(n));
    for (const Named& n : cases) {
        const auto d = run(n.ops, n.boundedHistory, true);
        EXPECT_FALSE(d) << n.name << ":\n" << report(n.ops, n.boundedHistory, true);
    }
}

// A replacement that reaches outside the text deletes nothing and pads
// nothing: the commit goes in at the cursor.
TEST(LineEditDiff, AReplacementOutsideTheTextIsIgnored) {
    struct Case {
        int start, length;
    } cases[] = {{5, 2}, {-5, 2}, {1, 5}, {-2, 0}};
    for (const Case& c : cases) {
        LineEdit edit;
        edit.setText("abc");
        edit.setCursorPosition(1);
        QInputMethodEvent event;
        event.setCommitString("x", c.start, c.length);
        QApplication::sendEvent(&edit, &event);
        EXPECT_EQ(edit.text(), "axbc") << c.start << " " << c.length;
        EXPECT_EQ(edit.cursorPosition(), 2) << c.start << " " << c.length;
    }
}

// ---- random sequences

int envInt(const char* Name, int Default) {
    const char* v = std::getenv(Name);
    return v && *v ? std::atoi(v) : Default;
}

// Whether random sequences undo and redo. Not yet: which steps undo takes
// together differs from Qt's edit (typing after a deletion, an insert after
// typing, an input method's replacement); the named cases hold what agrees.
constexpr bool kWithUndo = true;

class Generator {
  public:
    explicit Generator(unsigned Start) : random_(Start) {}

    std::vector<Op> sequence() {
        std::vector<Op> ops;
        ops.push_back(op(Op::SetText, someText(pick(0, 10))));
        const int length = pick(5, 40);
        while (static_cast<int>(ops.size()) < length) {
            ops.push_back(next());
            // A composition ends at once, committed or cancelled: keys over
            // an open one move by what Qt's edit lays out with it, a fault
            // of its own (named cases try selections while composing).
            if (ops.back().kind == Op::Preedit && !ops.back().text.isEmpty())
                ops.push_back(pick(0, 1)
                                  ? op(Op::Preedit, QString())
                                  : op(Op::Commit, someText(pick(1, 2)), pick(-3, 1), pick(0, 2)));
        }
        return ops;
    }

  private:
    int pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(random_); }

    QString someText(int Length) {
        static const char16_t* pieces[] = {u"a", u"b", u"1",      u" ",          u".",
                                           u",", u"-", u"\u0301", u"\U0001F600", u"e"};
        QString s;
        for (int i = 0; i < Length; ++i) {
            // Now and then a long run of one character, so that words and
            // spaces span many of the pieces our edit looks at text in.
            if (pick(0, 40) == 0)
                s += QString(pick(60, pick(0, 8) ? 300 : 9000), pick(0, 1) ? u'7' : u' ');
            else
                s += QString::fromUtf16(pieces[pick(0, std::size(pieces) - 1)]);
        }
        return s;
    }

    Op next() {
        static const int arrows[] = {Qt::Key_Left, Qt::Key_Right,     Qt::Key_Home,
                                     Qt::Key_End,  Qt::Key_Backspace, Qt::Key_Delete};
        const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Shift, Ctrl, Ctrl | Shift};
        switch (pick(0, 17)) {
            case 0:
            case 1:
            case 2:
            case 3:
                return type(someText(1));
            case 4:
            case 5:
            case 6: {
                // Not Ctrl+Shift+Backspace: Qt's edit then deletes the
                // character after the cursor once no word is selected.
                const int k = arrows[pick(0, 5)];
                return key(k, mods[pick(0, k == Qt::Key_Backspace ? 2 : 3)]);
            }
            case 7: {
                static const int shortcuts[] = {Qt::Key_A, Qt::Key_Z, Qt::Key_Y,
                                                Qt::Key_C, Qt::Key_V, Qt::Key_X};
                int k = shortcuts[pick(0, 5)];
                if (!kWithUndo && (k == Qt::Key_Z || k == Qt::Key_Y)) k = Qt::Key_A;
                return key(k, k == Qt::Key_Z && pick(0, 1) ? Ctrl | Shift : Ctrl);
            }
            case 8:
                return op(Op::SetCursor, pick(-1, 12));
            case 9:
                return op(Op::SetSelection, pick(0, 10), pick(-10, 10));
            case 10:
                return op(Op::Insert, someText(pick(0, 3)));
            case 11:
                if (kWithUndo) return op(pick(0, 1) ? Op::Undo : Op::Redo);
                return op(Op::SelectAll);
            case 12:
                return op(pick(0, 1) ? Op::SelectAll : Op::Deselect);
            case 13:
                return op(Op::Preedit, someText(pick(0, 2)));
            case 14:
                return op(Op::Commit, someText(pick(0, 2)), pick(-3, 1), pick(0, 2));
            case 16:
                // Text dropped in from elsewhere, or the mouse pressed and
                // dragged (a drag of the selection where it began on it).
                if (pick(0, 1)) return mouse(Drop, pick(0, 160), someText(pick(1, 3)));
                return mouse(PressAndDrag, pick(0, 160), QString::number(pick(0, 160)));
            case 17:
                return mouse(pick(0, 1) ? Press : Release, pick(0, 160));
            default:
                return kWithUndo ? key(Qt::Key_Z, Ctrl) : type(someText(1));
        }
    }

    std::mt19937 random_;
};

TEST(LineEditDiff, RandomSequencesAgreeWithQtsLineEdit) {
    const unsigned start = static_cast<unsigned>(envInt(
        "TIVOLAN_DIFF_START", static_cast<int>(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff)));
    const int seconds = envInt("TIVOLAN_DIFF_SECONDS", 10);
    const int repeat = envInt("TIVOLAN_DIFF_REPEAT", INT_MAX);
    std::printf("line edit differential test: TIVOLAN_DIFF_START=%u, %d s\n", start, seconds);
    std::fflush(stdout);
    // Qt's edit warns of each selection it refuses; that is no news here.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
            if (!Message.startsWith(u"QLineEdit::setSelection")) previous(Type, Context, Message);
        });
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
    QElapsedTimer clock;
    clock.start();
    int sequences = 0;
    for (; sequences < repeat && clock.elapsed() < seconds * 1000LL; ++sequences) {
        Generator generator(start + static_cast<unsigned>(sequences));
        const std::vector<Op> ops = generator.sequence();
        if (run(ops)) {
            ADD_FAILURE() << "sequence " << start + static_cast<unsigned>(sequences)
                          << " diverges; shortest found:\n"
                          << report(minimise(ops));
            break;
        }
    }
    std::printf("%d sequences agreed\n", sequences);
}

}  // namespace
