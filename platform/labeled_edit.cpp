// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The labelled edit: a line edit of any length, and a QLabel in the same parent
// that is the edit's buddy and accessible name.
#include "platform/labeled_edit.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "platform/invoke.h"

namespace platform {

void TBoundLabel::SetCaption(const std::string& Value) {
    if (Value == caption_) return;
    caption_ = Value;
    edit_->placeLabel();
}

void TBoundLabel::SetSize(std::int32_t Width, std::int32_t Height) {
    if (Width == width_ && Height == height_) return;
    width_ = Width;
    height_ = Height;
    edit_->placeLabel();
}

TLabeledEdit::TLabeledEdit(TComponent* Owner) : TWinControl(Owner, new LineEdit), label_(this) {
    edit()->onTextChanged = [this] { Invoke(OnChange, this); };
}

TLabeledEdit::~TLabeledEdit() { delete label_.label_.data(); }

LineEdit* TLabeledEdit::edit() const { return static_cast<LineEdit*>(Widget()); }

std::u16string_view TLabeledEdit::Text() const {
    const QString& text = edit()->text();
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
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
