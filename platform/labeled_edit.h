// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A single-line edit with a label standing above it. OnChange comes with every
// change of the text, however it is made.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <string>
#include <string_view>

#include "platform/control.h"
#include "platform/line_edit.h"

namespace platform {

// The label of a labelled edit: its caption and its size, placed by the edit.
// Setting what it has already does nothing.
class TBoundLabel {
  public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value);
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    void SetSize(std::int32_t Width, std::int32_t Height);
    QLabel* Widget() const { return label_; }

  private:
    friend class TLabeledEdit;
    explicit TBoundLabel(class TLabeledEdit* Edit) : edit_(Edit) {}

    TLabeledEdit* edit_;
    QPointer<QLabel> label_;
    std::string caption_;
    std::int32_t width_ = 0, height_ = 0;
};

class TLabeledEdit : public TWinControl {
  public:
    explicit TLabeledEdit(TComponent* Owner);
    ~TLabeledEdit() override;

    // The text as the edit holds it (UTF-16); valid until the text changes.
    std::u16string_view Text() const;
    void SetText(std::u16string_view Value);

    TBoundLabel& EditLabel() { return label_; }
    const TBoundLabel& EditLabel() const { return label_; }

    // The space between the label's bottom and the edit's top.
    static constexpr int kLabelSpacing = 3;

    TNotifyEvent OnChange;
    void SetParent(TWinControl* Parent) override;

  protected:
    void BoundsChanged(const TBox& Old) override;

  private:
    friend class TBoundLabel;
    LineEdit* edit() const;
    void placeLabel();

    TBoundLabel label_;
};

}  // namespace platform
