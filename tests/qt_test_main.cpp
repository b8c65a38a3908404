// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The main of the widget tests: Qt's offscreen platform unless told otherwise,
// one application object for the whole run.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/application.h"
#include "test_support.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        char dir[] = "/tmp/tivolan-test-XXXXXX";
        if (mkdtemp(dir)) setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    testing::InitGoogleTest(&argc, argv);
    platform::TApplication application(argc, argv);
    application.Initialize();
    test_support::FailOnUnexpectedBoxes();
    return RUN_ALL_TESTS();
}
