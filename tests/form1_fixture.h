// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A fresh main window for each widget test, both steps at 0, and a count of
// the ticks that reach its handler.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "motion/bounce.h"
#include "platform/line_edit.h"
#include "window/form1.h"

class Form1Fixture : public testing::Test {
  protected:
    void SetUp() override {
        StepX = 0;
        StepY = 0;
        form = owner.CreateComponent<TForm1>();
    }

    void show() {
        form->Show();
        form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    }

    // From now on, counts the ticks on their way to the real handler.
    void countTicks() {
        const platform::TNotifyEvent tick = form->Timer1->OnTimer();
        form->Timer1->SetOnTimer([this, tick](platform::TObject* sender) {
            ++ticks;
            tick(sender);
        });
    }

    // The line edit inside a labelled edit, for Qt's test events.
    static platform::LineEdit* edit(platform::TLabeledEdit* e) {
        return static_cast<platform::LineEdit*>(e->Widget());
    }

    platform::TComponent owner{nullptr};
    TForm1* form = nullptr;
    int ticks = 0;
};
