// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Which keys press a focused push button: Space, Return and keypad Enter do,
// each once per press; held keys and Return with a modifier do not.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <ostream>

#include "platform/button.h"
#include "platform/form.h"

namespace {

// Sends one key press and its release to a focused button on a shown form and compares the number
// of clicks with the row's. The fixture builds the form, counts clicks through OnClick and gives
// the button the focus; each row gets a fixture of its own, so its count starts at zero.
struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    int clicks;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ButtonKeysTest : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        form = owner.CreateComponent<platform::TForm>();
        button = form->CreateComponent<platform::TButton>();
        button->SetParent(form);
        button->SetBounds(10, 10, 75, 25);
        button->SetCaption("Пуск");
        button->OnClick = [this](platform::TObject*) { ++clicks; };
        form->Show();
        form->Widget()->activateWindow();
        // Keyboard focus takes effect only in an active window, so the wait comes before setFocus.
        // If it fails, GoogleTest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        button->Widget()->setFocus();
    }

    platform::TComponent owner{nullptr};
    platform::TForm* form = nullptr;
    platform::TButton* button = nullptr;
    int clicks = 0;
};

TEST_P(ButtonKeysTest, PressesTheButtonOrNot) {
    const Case& c = GetParam();
    QWidget* widget = button->Widget();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), c.autoRepeat);
    // sendEvent delivers before it returns, so the count can be read without running the event
    // loop. Reading it after both events also catches a key that clicks on press and again on
    // release, which would give 2.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    EXPECT_EQ(clicks, c.clicks) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonKeysTest,
    testing::Values(Case{"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
                    Case{"Return", Qt::Key_Return, Qt::NoModifier, false, 1},
                    Case{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
                    Case{"Return held down", Qt::Key_Return, Qt::NoModifier, true, 0},
                    Case{"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false, 0},
                    Case{"Alt+Enter", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, false,
                         0},
                    Case{"a letter", Qt::Key_A, Qt::NoModifier, false, 0}));

}  // namespace
