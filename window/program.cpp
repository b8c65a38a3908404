// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// How the program starts, shared by the entry point and the benchmark probe.
#include "window/program.h"

#include <QCoreApplication>

#include "platform/application.h"
#include "window/form1.h"

void PrepareProgram() {
    // A signal at any moment ends the program with exit code 0.
    platform::TApplication::EndAtOnceOnSignals();
    QCoreApplication::setApplicationName("tivolan");
}

void StartProgram(platform::TApplication& Application) {
    Application.Initialize();
    // The program's name, and the desktop entry's: the window is tied to it
    // and shows its icon.
    Application.SetIdentity("Тиволан", "org.tivolan.tivolan", "org.tivolan.tivolan", ":/icons");
    Application.CreateForm(Form1);
}
