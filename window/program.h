// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// How the program starts, shared by the entry point and the benchmark probe.
#pragma once

#include "platform/application.h"

// Before the application object: signals end the program, which is named.
void PrepareProgram();

// With the application object made: it is set up, the program's desktop
// identity is set, and the main window is created from its layout.
void StartProgram(platform::TApplication& Application);
