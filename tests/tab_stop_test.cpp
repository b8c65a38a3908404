// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// TabStop: off takes a control out of keyboard focus, on gives it back the
// focus it had, however often either is set.
#include <gtest/gtest.h>

#include <QPushButton>
#include <vector>

#include "platform/button.h"
#include "platform/form.h"
#include "platform/labeled_edit.h"
#include "platform/line_edit.h"

namespace {

using namespace platform;

struct Steps {
    const char* name;
    std::vector<bool> settings;  // SetTabStop with each, in turn
    bool focusable;              // whether the control takes focus afterwards
};

const Steps kSteps[] = {
    {"Untouched", {}, true},
    {"On", {true}, true},
    {"Off", {false}, false},
    {"OffOn", {false, true}, true},
    {"OffOffOn", {false, false, true}, true},
    {"OffOnOff", {false, true, false}, false},
    {"OnOffOnOn", {true, false, true, true}, true},
};

void PrintTo(const Steps& s, std::ostream* os) { *os << s.name; }

class TabStopTest : public testing::TestWithParam<Steps> {
  protected:
    TComponent owner{nullptr};
};

TEST_P(TabStopTest, FocusComesBackAsItWas) {
    const Steps& steps = GetParam();
    auto* form = owner.CreateComponent<TForm>();
    auto* button = form->CreateComponent<TButton>();
    auto* edit = form->CreateComponent<TLabeledEdit>();
    button->SetParent(form);
    edit->SetParent(form);
    const Qt::FocusPolicy buttonPolicy = button->Widget()->focusPolicy();
    const Qt::FocusPolicy editPolicy = edit->Widget()->focusPolicy();
    ASSERT_NE(buttonPolicy, Qt::NoFocus);
    ASSERT_NE(editPolicy, Qt::NoFocus);
    for (bool on : steps.settings) {
        button->SetTabStop(on);
        edit->SetTabStop(on);
    }
    EXPECT_EQ(button->TabStop(), steps.focusable);
    EXPECT_EQ(button->Widget()->focusPolicy(), steps.focusable ? buttonPolicy : Qt::NoFocus);
    EXPECT_EQ(edit->Widget()->focusPolicy(), steps.focusable ? editPolicy : Qt::NoFocus);
}

INSTANTIATE_TEST_SUITE_P(Table, TabStopTest, testing::ValuesIn(kSteps),
                         [](const testing::TestParamInfo<Steps>& row) { return row.param.name; });

}  // namespace
