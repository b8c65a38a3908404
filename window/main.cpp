// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The entry point: name the program, start the application object, create the
// main window from its layout, run the message loop until the window closes.
#include "platform/application.h"
#include "window/program.h"

int main(int argc, char* argv[]) {
    PrepareProgram();
    platform::TApplication application(argc, argv);
    StartProgram(application);
    return application.Run();
}
