// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The main window: a circle bouncing inside a field, steered by two buttons and
// three edits. Its controls come from the layout in form1_layout.cpp.
#pragma once

#include "platform/button.h"
#include "platform/form.h"
#include "platform/labeled_edit.h"
#include "platform/panel.h"
#include "platform/shape.h"
#include "platform/timer.h"

class TForm1 : public platform::TForm {
  public:
    explicit TForm1(platform::TComponent* Owner);

    platform::TPanel* Panel1 = nullptr;
    platform::TTimer* Timer1 = nullptr;
    platform::TButton* Button1 = nullptr;
    platform::TButton* Button2 = nullptr;
    platform::TShape* Shape1 = nullptr;
    platform::TLabeledEdit* LabeledEdit1 = nullptr;
    platform::TLabeledEdit* LabeledEdit2 = nullptr;
    platform::TLabeledEdit* LabeledEdit3 = nullptr;

    void Timer1Timer(platform::TObject* Sender);
    void Button1Click(platform::TObject* Sender);
    void Button2Click(platform::TObject* Sender);
    void LabeledEdit1Change(platform::TObject* Sender);
    void LabeledEdit2Change(platform::TObject* Sender);
    void LabeledEdit3Change(platform::TObject* Sender);
};

extern TForm1* Form1;
