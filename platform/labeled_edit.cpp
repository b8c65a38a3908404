// The labelled edit: a QLineEdit without the default length limit, and a QLabel
// in the same parent that is the edit's buddy and accessible name.
#include "platform/labeled_edit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>

#include "platform/application.h"

namespace platform {

namespace {

// Swallows the blink timer's events of the edit's line control while the
// text is long. The cursor is shown whenever it moves, a key is pressed or
// the edit gets the focus (each restarts the blink with the cursor on), so
// it then stays shown.
class SteadyCursor : public QObject {
  public:
    SteadyCursor(QObject* Control, QLineEdit* Edit) : QObject(Control), edit_(Edit) {
        Control->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        // The control is the edit's child and this one the control's, so the
        // edit outlives both; text() shares the string, it does not copy it.
        return Event->type() == QEvent::Timer &&
               edit_->text().size() >= TLabeledEdit::kSteadyCursorLength;
    }

  private:
    QLineEdit* edit_;
};

}  // namespace

void TBoundLabel::SetCaption(const std::string& Value) {
    caption_ = Value;
    edit_->placeLabel();
}

void TBoundLabel::SetSize(std::int32_t Width, std::int32_t Height) {
    width_ = Width;
    height_ = Height;
    edit_->placeLabel();
}

TLabeledEdit::TLabeledEdit(TComponent* Owner) : TWinControl(Owner, new QLineEdit), label_(this) {
    // QLineEdit cuts text at 32767 characters unless told otherwise.
    edit()->setMaxLength(std::numeric_limits<int>::max());
    // The edit's line control is its one child QObject of this class; where
    // Qt has none, the cursor simply blinks.
    for (QObject* child : edit()->children())
        if (child->inherits("QWidgetLineControl")) new SteadyCursor(child, edit());
    QObject::connect(edit(), &QLineEdit::textChanged, edit(), [this](const QString& text) {
        const bool wasLong = text_.size() >= kHistoryCutLength;
        text_ = text;
        if (wasLong && text.size() < kHistoryCutLength)
            // After Qt has finished the change that emitted this.
            QMetaObject::invokeMethod(
                edit(), [this] { cutHistory(); }, Qt::QueuedConnection);
        Invoke(OnChange, this);
    });
}

void TLabeledEdit::cutHistory() {
    // Setting the text clears Qt's undo history; the text is the same, so
    // nobody is told of a change, and the cursor goes back where it was.
    QLineEdit* e = edit();
    if (e->text().size() >= kHistoryCutLength) return;
    const int cursor = e->cursorPosition();
    const QSignalBlocker quiet(e);
    e->setText(e->text());
    e->setCursorPosition(cursor);
}

TLabeledEdit::~TLabeledEdit() { delete label_.label_.data(); }

QLineEdit* TLabeledEdit::edit() const { return static_cast<QLineEdit*>(Widget()); }

std::u16string_view TLabeledEdit::Text() const {
    return {reinterpret_cast<const char16_t*>(text_.utf16()),
            static_cast<std::size_t>(text_.size())};
}

void TLabeledEdit::SetText(std::u16string_view Value) {
    edit()->setText(QString(reinterpret_cast<const QChar*>(Value.data()),
                            static_cast<qsizetype>(Value.size())));
}

void TLabeledEdit::SetParent(TWinControl* Parent) {
    TWinControl::SetParent(Parent);
    placeLabel();
}

void TLabeledEdit::BoundsChanged(const TBox& Old) {
    TWinControl::BoundsChanged(Old);
    placeLabel();
}

void TLabeledEdit::placeLabel() {
    QWidget* parent = Parent() ? Parent()->Widget() : nullptr;
    if (!parent) return;
    if (!label_.label_) {
        label_.label_ = new QLabel(parent);
        label_.label_->setTextFormat(Qt::PlainText);
        label_.label_->setBuddy(edit());
        label_.label_->show();
    } else if (label_.label_->parentWidget() != parent) {
        label_.label_->setParent(parent);
        label_.label_->show();
    }
    QLabel* label = label_.label_;
    const QString caption = QString::fromStdString(label_.caption_);
    label->setText(caption);
    edit()->setAccessibleName(caption);
    // The layout's size, widened if this font's text needs more, so nothing is cut.
    const int textWidth = QFontMetrics(label->font()).horizontalAdvance(caption);
    const int width = std::max(label_.width_, textWidth);
    label->setGeometry(Left(), Top() - label_.height_ - kLabelSpacing, width, label_.height_);
}

}  // namespace platform
