// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The main window's handlers.
#include "window/form1.h"

#include "motion/bounce.h"
#include "window/form1_layout.h"
#include "window/text_to_int.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(platform::TComponent* Owner) : TForm(Owner) {
    platform::ApplyLayout(*this, Form1Layout);
}

// Each tick moves the circle by the steps, turning at the field's edges.
void TForm1::Timer1Timer(platform::TObject*) {
    const BouncePosition next = BounceStep(Shape1->Left(), Shape1->Top(), Shape1->Width(),
                                           Shape1->Height(), Panel1->Width(), Panel1->Height());
    Shape1->SetLeft(next.Left);
    Shape1->SetTop(next.Top);
}

void TForm1::Button1Click(platform::TObject*) { Timer1->SetEnabled(true); }

void TForm1::Button2Click(platform::TObject*) { Timer1->SetEnabled(false); }

// The edit labelled for the vertical step sets the horizontal one, and the other
// way round: the labels name the axes crosswise, and the program keeps them so.
void TForm1::LabeledEdit1Change(platform::TObject*) { StepX = TextToInt32(LabeledEdit1->Text()); }

void TForm1::LabeledEdit2Change(platform::TObject*) { StepY = TextToInt32(LabeledEdit2->Text()); }

// The interval is the low 32 bits of the 64-bit reading: -15 is 4294967281 ms.
void TForm1::LabeledEdit3Change(platform::TObject*) {
    const auto value = static_cast<std::uint64_t>(TextToInt64(LabeledEdit3->Text()));
    Timer1->SetInterval(static_cast<std::uint32_t>(value));
}
