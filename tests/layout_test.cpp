// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The faults a layout can have, each found when the form is built and named in
// ELayoutError's text: a setting the kind does not have, a parent that is not
// there (or is no window control), a name given twice, an event the kind does
// not raise or that has no handler.
#include "platform/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// A form whose fields are the targets of the table's rows. A row names its field by pointer to
// member, such as &F::Panel, so the table is written once and applied to whichever form a test
// creates. The pointers start null, and a sound layout fills those its rows name.
class TTestForm : public TForm {
  public:
    explicit TTestForm(TComponent* Owner) : TForm(Owner) {}
    TPanel* Panel = nullptr;
    // A second panel field, so that NameTwice can put two different fields under the one name
    // "Panel": the clash lies in the name, not in the field.
    TPanel* Other = nullptr;
    TShape* Shape = nullptr;
    TButton* Button = nullptr;
    TLabeledEdit* Edit = nullptr;
    TTimer* Timer = nullptr;
    // Bound in the table to OnChange, OnTimer and OnClick alike. It ignores its sender and just
    // counts, which is enough to show that a binding reached this form.
    void Handler(TObject*) { ++calls; }
    // Starts at zero, so a count of exactly 1 after one edit also shows that building the form
    // raised nothing.
    int calls = 0;
};

using F = TTestForm;
using Row = TComponentLayout<F>;

struct Fault {
    // Becomes part of a test name, so it must be unique in the table and hold just letters, digits
    // and underscores.
    const char* name;  // of the test row
    // Order matters: a row's parent must be the form or come from an earlier row. ParentNamedLater
    // holds two rows that would be sound the other way round.
    std::vector<Row> rows;
    const char* error;  // ELayoutError's text; null for a layout without a fault
};

// clang-format off
const Fault kFaults[] = {
    {"Sound", {
        {.Component = &F::Panel, .Name = "Panel", .Parent = "Form", .Bounds = TBounds{1, 2, 30, 40},
         .BevelOuter = bvRaised, .TabOrder = 0},
        {.Component = &F::Shape, .Name = "Shape", .Parent = "Panel", .Shape = stCircle,
         .PenWidth = 2},
        {.Component = &F::Edit, .Name = "Edit", .Parent = "Form", .LabelCaption = "L",
         .Event = {OnChange, &F::Handler}},
        {.Component = &F::Timer, .Name = "Timer", .Interval = 7, .Enabled = false,
         .Event = {OnTimer, &F::Handler}}}, nullptr},

    // A setting the kind does not have.
    {"TimerBounds", {{.Component = &F::Timer, .Name = "Timer", .Bounds = TBounds{0, 0, 1, 1}}},
     "Timer has no bounds"},
    {"TimerCaption", {{.Component = &F::Timer, .Name = "Timer", .Caption = "x"}},
     "Timer has no caption"},
    {"TimerColour", {{.Component = &F::Timer, .Name = "Timer", .Color = clAqua}},
     "Timer has no colour"},
    {"ButtonBevel", {{.Component = &F::Button, .Name = "Button", .BevelOuter = bvRaised}},
     "Button has no bevel"},
    {"PanelShape", {{.Component = &F::Panel, .Name = "Panel", .Shape = stCircle}},
     "Panel has no shape"},
    {"EditBrush", {{.Component = &F::Edit, .Name = "Edit", .BrushColor = clNavy}},
     "Edit has no brush"},
    {"PanelPen", {{.Component = &F::Panel, .Name = "Panel", .PenColor = clBlack}},
     "Panel has no pen"},
    {"ButtonPenWidth", {{.Component = &F::Button, .Name = "Button", .PenWidth = 1}},
     "Button has no pen width"},
    {"ShapeLabel", {{.Component = &F::Shape, .Name = "Shape", .LabelCaption = "L"}},
     "Shape has no label"},
    {"PanelLabelSize", {{.Component = &F::Panel, .Name = "Panel", .LabelSize = TLabelSize{1, 1}}},
     "Panel has no label size"},
    {"ButtonInterval", {{.Component = &F::Button, .Name = "Button", .Interval = 5}},
     "Button has no interval"},
    {"ShapeEnabled", {{.Component = &F::Shape, .Name = "Shape", .Enabled = true}},
     "Shape has no enabled state"},
    {"ShapeTabOrder", {{.Component = &F::Shape, .Name = "Shape", .TabOrder = 0}},
     "Shape has no tab order"},
    {"TimerParent", {{.Component = &F::Timer, .Name = "Timer", .Parent = "Form"}},
     "Timer cannot have a parent"},

    // A parent that is not there when the row is applied, or is no window control.
    {"UnknownParent", {{.Component = &F::Panel, .Name = "Panel", .Parent = "Nowhere"}},
     "Panel has no parent named Nowhere"},
    {"ParentNamedLater", {
        {.Component = &F::Shape, .Name = "Shape", .Parent = "Panel"},
        {.Component = &F::Panel, .Name = "Panel", .Parent = "Form"}},
     "Shape has no parent named Panel"},
    {"GraphicParent", {
        {.Component = &F::Shape, .Name = "Shape", .Parent = "Form"},
        {.Component = &F::Button, .Name = "Button", .Parent = "Shape"}},
     "Button has no parent named Shape"},
    {"ParentOfDifferentCase", {{.Component = &F::Panel, .Name = "Panel", .Parent = "form"}},
     "Panel has no parent named form"},

    // A name given twice.
    {"NameTwice", {
        {.Component = &F::Panel, .Name = "Panel", .Parent = "Form"},
        {.Component = &F::Other, .Name = "Panel", .Parent = "Form"}},
     "Panel is a name given twice"},
    {"NameTwiceAcrossKinds", {
        {.Component = &F::Timer, .Name = "Same"},
        {.Component = &F::Button, .Name = "Same"}},
     "Same is a name given twice"},
    {"FormsName", {{.Component = &F::Panel, .Name = "Form"}},
     "Form is a name given twice"},

    // An event the kind does not raise, or no handler for it.
    {"ButtonOnTimer", {{.Component = &F::Button, .Name = "Button", .Event = {OnTimer, &F::Handler}}},
     "Button has no such event"},
    {"TimerOnClick", {{.Component = &F::Timer, .Name = "Timer", .Event = {OnClick, &F::Handler}}},
     "Timer has no such event"},
    {"EditOnClick", {{.Component = &F::Edit, .Name = "Edit", .Event = {OnClick, &F::Handler}}},
     "Edit has no such event"},
    {"PanelOnChange", {{.Component = &F::Panel, .Name = "Panel", .Event = {OnChange, &F::Handler}}},
     "Panel has no such event"},
    {"NoHandler", {{.Component = &F::Button, .Name = "Button", .Event = {OnClick, nullptr}}},
     "Button binds an event to no handler"},
};
// clang-format on

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

// The table's rows become separate tests, each with its own fixture, so names and components from
// one layout cannot clash with another's.
class LayoutFault : public testing::TestWithParam<Fault> {
  protected:
    TComponent owner{nullptr};
};

// A null error takes the first branch, which looks at the built form. Any other row must throw,
// and the text is compared.
TEST_P(LayoutFault, IsFoundWhenTheFormIsBuiltAndNamed) {
    const Fault& fault = GetParam();
    auto* form = owner.CreateComponent<F>();
    // The name "Form" is what the rows give as their parent, matched with its case: "form" is not
    // found. It also takes part in the check for duplicates, which the FormsName row relies on.
    const TFormLayout<F> layout = {
        .Name = "Form",
        .Caption = "Test",
        .Bounds = {0, 0, 200, 100},
        .Color = clBtnFace,
        .Font = {.Name = "Liberation Sans", .Height = -11, .Color = clWindowText},
        .Components = fault.rows,
    };
    if (!fault.error) {
        ASSERT_NO_THROW(ApplyLayout(*form, layout));
        // Fatal on failure, because the lines below dereference the field.
        ASSERT_NE(form->Panel, nullptr);
        EXPECT_EQ(form->Panel->Left(), 1);
        EXPECT_EQ(form->Panel->Height(), 40);
        EXPECT_EQ(form->Panel->Parent(), form);
        // The parent here is another row's component, not the form, so this shows that the name
        // was looked up.
        EXPECT_EQ(form->Shape->Parent(), form->Panel);
        EXPECT_EQ(form->Shape->PenWidth(), 2);
        EXPECT_EQ(form->Edit->EditLabel().Caption(), "L");
        EXPECT_EQ(form->Timer->Interval(), 7u);
        EXPECT_FALSE(form->Timer->Enabled());
        // Changing the text raises OnChange, which takes calls from 0 to 1 through the Edit row's
        // binding.
        form->Edit->SetText(u"5");
        EXPECT_EQ(form->calls, 1);
        // Without this return the sound layout would go on to the part that demands an exception.
        return;
    }
    try {
        ApplyLayout(*form, layout);
        // Reached only when ApplyLayout returns normally. An exception of another type passes the
        // catch below and fails the test in GoogleTest itself.
        ADD_FAILURE() << "no error for " << fault.name;
    } catch (const ELayoutError& e) {
        // Compares the whole text, so the component at fault must be right too: ParentNamedLater
        // has to blame Shape, the row applied first, not Panel.
        EXPECT_STREQ(e.what(), fault.error);
    }
}

// The lambda puts the row's name where GoogleTest would otherwise put an index, so a failure reads
// as Table/LayoutFault.IsFoundWhenTheFormIsBuiltAndNamed/TimerBounds.
INSTANTIATE_TEST_SUITE_P(Table, LayoutFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& row) { return row.param.name; });

}  // namespace
