// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The main window's controls, one row each, in the order they are created.
// Positions are in pixels of the parent's client area; the form's are outer.
#include "window/form1_layout.h"

using namespace platform;
using F = TForm1;

namespace {

// clang-format off
constexpr TComponentLayout<F> Form1Components[] = {
    {.Component = &F::Panel1, .Name = "Panel1", .Parent = "Form1",
     .Bounds = TBounds{8, 8, 705, 385}, .Caption = "", .Color = clAqua, .BevelOuter = bvRaised,
     .TabOrder = 0},
    {.Component = &F::Timer1, .Name = "Timer1",
     .Interval = 5, .Enabled = true,
     .Event = {OnTimer, &F::Timer1Timer}},
    {.Component = &F::Button1, .Name = "Button1", .Parent = "Form1",
     .Bounds = TBounds{8, 416, 75, 25}, .Caption = "Пуск",
     .TabOrder = 1,
     .Event = {OnClick, &F::Button1Click}},
    {.Component = &F::Button2, .Name = "Button2", .Parent = "Form1",
     .Bounds = TBounds{96, 416, 75, 25}, .Caption = "Стоп",
     .TabOrder = 2,
     .Event = {OnClick, &F::Button2Click}},
    {.Component = &F::Shape1, .Name = "Shape1", .Parent = "Panel1",
     .Bounds = TBounds{256, 288, 65, 65}, .Shape = stCircle, .BrushColor = clNavy,
     .PenColor = clBlack, .PenWidth = 1},
    {.Component = &F::LabeledEdit1, .Name = "LabeledEdit1", .Parent = "Form1",
     .Bounds = TBounds{224, 416, 97, 21},
     .LabelCaption = "Шаг по вертикали", .LabelSize = TLabelSize{91, 13},
     .TabOrder = 3,
     .Event = {OnChange, &F::LabeledEdit1Change}},
    {.Component = &F::LabeledEdit2, .Name = "LabeledEdit2", .Parent = "Form1",
     .Bounds = TBounds{336, 416, 97, 21},
     .LabelCaption = "Шаг по горизонтали", .LabelSize = TLabelSize{102, 13},
     .TabOrder = 4,
     .Event = {OnChange, &F::LabeledEdit2Change}},
    {.Component = &F::LabeledEdit3, .Name = "LabeledEdit3", .Parent = "Form1",
     .Bounds = TBounds{448, 416, 97, 21},
     .LabelCaption = "Шаг по времени", .LabelSize = TLabelSize{82, 13},
     .TabOrder = 5,
     .Event = {OnChange, &F::LabeledEdit3Change}},
};
// clang-format on

}  // namespace

// Liberation Sans has the Cyrillic letters and, at 11 pixels, nearly the widths
// the labels were laid out for; the common substitutes run wider.
constexpr TFormLayout<F> Form1Layout = {
    .Name = "Form1",
    .Caption = "Тиволан",
    .Bounds = {292, 173, 732, 479},
    .Color = clBtnFace,
    .Font = {.Name = "Liberation Sans", .Height = -11, .Color = clWindowText},
    .Components = Form1Components,
};
// A fault in the rows above is a build error.
static_assert(LayoutFits(Form1Layout));
