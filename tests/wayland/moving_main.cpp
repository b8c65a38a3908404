// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The main window with both steps typed into their edits as a user would, for
// the tests that watch the circle move where nobody can type (a headless
// compositor). Ends after the number of seconds given as its argument.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "platform/application.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
    platform::TApplication application(argc, argv);
    application.Initialize();
    application.CreateForm(Form1);
    // Typed once the window is up: the keys go through the edits' own
    // handlers, which set the steps. Presses only: on a compositor without a
    // seat, Qt 6.4's Wayland input context crashes on a key release, which
    // shows the on-screen keyboard through the seat's text input.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        QTest::keyPress(Form1->LabeledEdit1->Widget(), Qt::Key_5);
        QTest::keyPress(Form1->LabeledEdit2->Widget(), Qt::Key_3);
    });
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    return application.Run();
}
