// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A small form's layout with the fault FAULT planted (0: none). Built by the
// compile_faults test, which expects each fault to stop the build with the
// error that names it, and the layout without one to build.
#include "platform/layout.h"

using namespace platform;

namespace {

struct TSmallForm : TForm {
    using TForm::TForm;
    TPanel* Panel1 = nullptr;
    TShape* Shape1 = nullptr;
    TButton* Button1 = nullptr;
    TTimer* Timer1 = nullptr;
    void Clicked(TObject*) {}
};
using F = TSmallForm;

#ifndef FAULT
#define FAULT 0
#endif

// clang-format off
constexpr TComponentLayout<F> Rows[] = {
    {.Component = &F::Panel1, .Name = "Panel1", .Parent = "Form",
     .Bounds = TBounds{8, 8, 100, 100}, .Color = clAqua, .BevelOuter = bvRaised},
    {.Component = &F::Shape1, .Name = "Shape1", .Parent = FAULT == 5 ? "Button1" : "Panel1",
     .Bounds = TBounds{10, 10, 40, 40}, .Shape = stCircle, .BrushColor = clNavy,
#if FAULT == 1
     .Interval = 5,
#endif
    },
    {.Component = &F::Button1, .Name = FAULT == 3 ? "Panel1" : "Button1", .Parent = "Form",
     .Bounds = TBounds{8, 120, 75, 25}, .Caption = "Go",
     .Event = {FAULT == 2 ? OnTimer : OnClick, FAULT == 4 ? nullptr : &F::Clicked}},
    {.Component = &F::Timer1, .Name = "Timer1", .Parent = FAULT == 6 ? "Form" : nullptr,
     .Interval = 5},
};
// clang-format on

constexpr TFormLayout<F> Layout = {.Name = "Form",
                                   .Caption = "",
                                   .Bounds = {0, 0, 200, 200},
                                   .Color = clBtnFace,
                                   .Font = {},
                                   .Components = Rows};

static_assert(LayoutFits(Layout));

}  // namespace

// Something of the layout's is used, so that the build goes as far as a real one.
const void* LayoutInUse = &Layout;
