// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The main window's layout, as data.
#pragma once

#include "platform/layout.h"
#include "window/form1.h"

extern const platform::TFormLayout<TForm1> Form1Layout;
