// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The entry point: name the program, start the application object, create the
// main window from its layout, run the message loop until the window closes.
#include <QCoreApplication>

#include "platform/application.h"
#include "platform/host/identity.h"
#include "platform/host/termination.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    // A signal at any moment ends the program with exit code 0.
    platform::host::Termination::EndAtOnceOnSignals();
    QCoreApplication::setApplicationName("tivolan");
    platform::TApplication application(argc, argv);
    application.Initialize();
    // The program's name, and the desktop entry's: the window is tied to it
    // and shows its icon.
    platform::host::SetIdentity("Тиволан", "org.tivolan.tivolan", "org.tivolan.tivolan", ":/icons");
    application.CreateForm(Form1);
    return application.Run();
}
