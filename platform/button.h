// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The standard push button.
#pragma once

#include "platform/control.h"

class QPushButton;

namespace platform {

class TButton : public TWinControl {
  public:
    explicit TButton(TComponent* Owner);

    TNotifyEvent OnClick;

  protected:
    void CaptionChanged() override;

  private:
    QPushButton* button() const;
};

}  // namespace platform
