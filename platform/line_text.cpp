// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The text of a line edit and its history. Every change goes through
// replace(), which keeps the word breaks and the direction in step and tells
// the observer; the history records each edit as Qt's line edits do.
#include "platform/line_text.h"

#include <bit>

namespace platform {

namespace {

// How far a grapheme or word is looked for around a position: a cluster longer
// than this is crossed in pieces of this size.
constexpr qsizetype kBoundaryReach = 256;
// How far from the text's start its direction is looked for.
constexpr qsizetype kDirectionReach = 4096;

qsizetype clampTo(qsizetype Value, qsizetype Size) { return std::clamp<qsizetype>(Value, 0, Size); }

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

void LineText::setText(const QString& Value) {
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
void LineText::setCursorPosition(qsizetype Position) {
    if (Position > text_.size()) return;
    moveCursor(std::max<qsizetype>(Position, 0), false);
}

QString LineText::selectedText() const {
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

void LineText::setSelection(qsizetype Start, qsizetype Length) {
    // A start outside the text selects nothing, as in Qt's edits.
    if (Start < 0 || Start > text_.size()) return;
    // Computed wide: Start + Length may be out of any range.
    const qsizetype from = Start;
    const qsizetype to = Length < 0 ? clampTo(from - std::min(-Length, from), text_.size())
                                    : clampTo(from + std::min(Length, text_.size()), text_.size());
    select(from, to);
}

void LineText::selectAll() {
    if (!text_.isEmpty()) separate();
    select(0, text_.size());
}

// Typing and insert(): the selection goes, then the text goes in.
void LineText::insert(const QString& Value) {
    beginBatch();
    removeSelectedText();
    insertText(Value);
    endBatch();
    trimHistory();
}

void LineText::endBatch() {
    if (--batch_ > 0 || !batchChanged_) return;
    batchChanged_ = false;
    if (observer_) observer_->textChanged();
}

// A paste is a step of its own.
void LineText::paste(const QString& Value) {
    if (Value.isEmpty() && !hasSelectedText()) return;
    separate();
    insert(Value);
    separate();
}

void LineText::insertText(const QString& Value) {
    if (Value.isEmpty()) return;
    addCommand({Command::Insert, cursor_, Value});
    replace(cursor_, 0, Value);
}

void LineText::removeSelectedText() {
    if (!hasSelectedText()) return;
    const qsizetype from = selectionStart(), to = selectionEnd();
    if (observer_) observer_->selectionRemoving();
    separate();
    addCommand({Command::SetSelection, cursor_, {}, from, to});
    // The whole text shares its string with the history instead of a copy.
    addCommand({cursor_ < to ? Command::DeleteSelection : Command::RemoveSelection, from,
                from == 0 && to == text_.size() ? text_ : text_.mid(from, to - from)});
    replace(from, to - from, {});
}

void LineText::deleteForward() {
    deleteCharacter();
    trimHistory();
}

void LineText::backspace() {
    removeCharacterBefore();
    trimHistory();
}

void LineText::deleteSelection() {
    removeSelectedText();
    trimHistory();
}

// Delete: the selection, else the whole character after the cursor.
void LineText::deleteCharacter() {
    if (hasSelectedText()) return removeSelectedText();
    const qsizetype n = nextCursorPosition(cursor_) - cursor_;
    if (n == 0) return;
    addCommand({Command::Delete, cursor_, text_.mid(cursor_, n)});
    replace(cursor_, n, {});
}

// Backspace: the selection, else one code point, as Qt's edits do: a base
// keeps its accents but the last.
void LineText::removeCharacterBefore() {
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
void LineText::addCommand(Command Entry) {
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
bool LineText::undoStopsAt(size_t State) const {
    if (State == 0) return true;
    const Command::Type undone = history_[State].type, next = history_[State - 1].type;
    return undone != Command::Separator && next != undone && next < Command::RemoveSelection &&
           (undone < Command::RemoveSelection || next == Command::Separator);
}

// Whether a redo that has just redone the entry before State stops there.
bool LineText::redoStopsAt(size_t State) const {
    if (State >= history_.size()) return true;
    const Command::Type redone = history_[State - 1].type, next = history_[State].type;
    return next != redone && redone < Command::RemoveSelection && next != Command::Separator &&
           (next < Command::RemoveSelection || redone == Command::Separator);
}

void LineText::undo() {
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

void LineText::redo() {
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

QString LineText::replace(qsizetype Position, qsizetype Length, const QString& Value) {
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
    if (Position < kDirectionReach)
        rightToLeft_ =
            QStringView(text_).left(std::min(text_.size(), kDirectionReach)).isRightToLeft();
    cursor_ = anchor_ = Position + Value.size();
    if (observer_) observer_->replaced(Position, removed, Value);
    if (batch_)
        batchChanged_ = true;
    else if (observer_)
        observer_->textChanged();
    return removed;
}

void LineText::dropHistory(size_t From, size_t To) {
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
void LineText::trimHistory() {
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

// A move of the cursor ends the step being typed.
void LineText::moveCursor(qsizetype Position, bool Mark) {
    const qsizetype to = clampTo(Position, text_.size());
    if (to != cursor_) separate();
    select(Mark ? anchor_ : to, to);
}

void LineText::select(qsizetype Anchor, qsizetype Cursor) {
    if (observer_) observer_->selectionChanging();
    const qsizetype oldCursor = cursor_, oldAnchor = anchor_;
    anchor_ = clampTo(Anchor, text_.size());
    cursor_ = clampTo(Cursor, text_.size());
    if ((cursor_ != oldCursor || anchor_ != oldAnchor) && observer_)
        observer_->selected(oldCursor, oldAnchor);
}

void LineText::place(qsizetype Anchor, qsizetype Cursor) {
    anchor_ = clampTo(Anchor, text_.size());
    cursor_ = clampTo(Cursor, text_.size());
}

// The grapheme boundary after (Forward) or before From, judged in context as
// in the whole text, so that a cursor the API put inside a cluster leaves it
// whole. The text is looked at around From, farther each time no boundary
// lies inside what was looked at: a cluster of any length is crossed whole.
qsizetype LineText::graphemeBoundary(qsizetype From, bool Forward) const {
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

qsizetype LineText::clusterEdge(qsizetype At, bool Back, qsizetype Reach) const {
    const qsizetype size = text_.size();
    if (At <= 0 || At >= size) return At;
    // Near first, as most clusters are short; then as far as is looked.
    for (const qsizetype reach : {std::min(kBoundaryReach, Reach), Reach}) {
        qsizetype begin = std::max<qsizetype>(At - reach, 0);
        qsizetype end = std::min(At + reach, size);
        if (begin > 0 && text_.at(begin).isLowSurrogate()) --begin;
        if (end < size && text_.at(end).isLowSurrogate()) ++end;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + begin,
                                   end - begin);
        finder.setPosition(At - begin);
        if (finder.isAtBoundary()) return At;
        const qsizetype p = Back ? finder.toPreviousBoundary() : finder.toNextBoundary();
        // A boundary at the piece's edge, short of the text's, may be only the edge.
        if (p >= 0 && (Back ? p > 0 || begin == 0 : begin + p < end || end == size))
            return begin + p;
    }
    return kNone;
}

// The nearest word boundary after From (Forward) or before it whose reasons
// include Wanted (any boundary where Wanted is empty); the text's ends are
// boundaries. The text is looked at in pieces, each with a few characters of
// the text around it, so that a boundary near a piece's edge is judged as in
// the whole text: one that is not is looked at again in the next piece.
qsizetype LineText::wordBoundary(qsizetype From, bool Forward,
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
qsizetype LineText::wordRunEnd(qsizetype From) const { return breaks_.next(From, text_.size()); }

qsizetype LineText::wordRunStart(qsizetype From) const { return breaks_.previous(From) + 1; }

// The end of the run From starts and the spaces after it: what Ctrl+Right reaches.
qsizetype LineText::nextWord(qsizetype From) const {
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
qsizetype LineText::previousWord(qsizetype From) const {
    qsizetype at = clampTo(From, text_.size());
    while (at > 0 && isWordSpace(text_.at(at - 1))) --at;
    if (at > 0 && isWordSeparator(text_.at(at - 1))) {
        while (at > 0 && isWordSeparator(text_.at(at - 1))) --at;
    } else {
        at = wordRunStart(at);
    }
    return at;
}

std::pair<qsizetype, qsizetype> LineText::wordAt(qsizetype Position) const {
    const qsizetype at = clampTo(Position, text_.size());
    const qsizetype start = previousWord(std::min(at + 1, text_.size()));
    qsizetype end = nextWord(start);
    while (end > at && text_.at(end - 1).isSpace()) --end;
    return {start, end};
}

// Ctrl+Delete and Ctrl+Backspace: the cursor moves to the word's edge,
// keeping the selection's anchor, and what is then selected goes. If nothing
// is, Ctrl+Delete takes the character after the cursor and Ctrl+Backspace
// nothing. All as in Qt's edits.
void LineText::deleteToWordEdge(bool Forward) {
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

}  // namespace platform
