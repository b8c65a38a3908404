// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A form's layout as data: one entry per component (kind, name, parent, bounds,
// settings, tab order, event and handler), applied when the form is created.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/button.h"
#include "platform/form.h"
#include "platform/invoke.h"
#include "platform/labeled_edit.h"
#include "platform/panel.h"
#include "platform/shape.h"
#include "platform/timer.h"

namespace platform {

struct TBounds {
    std::int32_t Left, Top, Width, Height;
};

struct TLabelSize {
    std::int32_t Width, Height;
};

enum class TEventKind { None, OnClick, OnChange, OnTimer };
using enum TEventKind;

template <class Form>
using THandler = void (Form::*)(TObject* Sender);

template <class Form>
struct TEventBinding {
    TEventKind Event = None;
    THandler<Form> Handler = nullptr;
};

// The form member that receives the component; its type is the component's kind.
template <class Form>
using TComponentSlot = std::variant<TPanel * Form::*, TShape * Form::*, TButton * Form::*,
                                    TLabeledEdit * Form::*, TTimer * Form::*>;

// One row of the layout. Settings left empty keep the component's defaults;
// a setting that the kind does not have is a fault in the layout, found at start.
template <class Form>
struct TComponentLayout {
    TComponentSlot<Form> Component;
    const char* Name = "";
    const char* Parent = nullptr;  // a control's parent by name; null for none
    std::optional<TBounds> Bounds{};
    std::optional<std::string_view> Caption{};
    std::optional<TColor> Color{};
    std::optional<TBevelCut> BevelOuter{};
    std::optional<TShapeType> Shape{};
    std::optional<TColor> BrushColor{};
    std::optional<TColor> PenColor{};
    std::optional<int> PenWidth{};
    std::optional<std::string_view> LabelCaption{};
    std::optional<TLabelSize> LabelSize{};
    std::optional<std::uint32_t> Interval{};
    std::optional<bool> Enabled{};
    std::optional<int> TabOrder{};
    TEventBinding<Form> Event{};
};

template <class Form>
struct TFormLayout {
    const char* Name;
    std::string_view Caption;
    TBounds Bounds;
    TColor Color;
    TFontInfo Font;
    std::span<const TComponentLayout<Form>> Components;
};

class ELayoutError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

namespace layout_detail {

[[noreturn]] inline void fail(const char* name, const char* what) {
    throw ELayoutError(std::string(name) + what);
}

// The window control named Parent: the form itself or one of its components.
template <class Form>
TWinControl* findParent(Form& form, const char* Parent) {
    if (form.Name() == Parent) return &form;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        if (form.Components(i)->Name() == Parent)
            return dynamic_cast<TWinControl*>(form.Components(i));
    }
    return nullptr;
}

// Whether a component other than C itself is already called Name.
template <class Form>
bool nameTaken(Form& form, const TComponent* c, const char* Name) {
    if (form.Name() == Name) return true;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        if (form.Components(i) != c && form.Components(i)->Name() == Name) return true;
    }
    return false;
}

// Each setting is applied when the row has it. A setting that the kind C does
// not have is reported when it is applied, with the component's name: rows of
// every kind share one type, so the table cannot tell it when compiled.
template <class Form, class C>
void applyRow(Form& form, C* c, const TComponentLayout<Form>& row) {
    const char* n = row.Name;
    if (nameTaken(form, c, n)) fail(n, " is a name given twice");
    c->SetName(n);
    if (row.Parent) {
        if constexpr (std::is_base_of_v<TControl, C>) {
            TWinControl* parent = findParent(form, row.Parent);
            if (!parent) throw ELayoutError(n + std::string(" has no parent named ") + row.Parent);
            c->SetParent(parent);
        } else {
            fail(n, " cannot have a parent");
        }
    }
    // Each setting: Apply is callable only where the kind C takes the value.
    const auto set = [n, c](const auto& Value, const char* Missing, auto&& Apply) {
        if (!Value) return;
        if constexpr (std::is_invocable_v<decltype(Apply), C*, decltype(*Value)>)
            Apply(c, *Value);
        else
            fail(n, Missing);
    };
    set(row.Bounds, " has no bounds",
        [](auto* x, const auto& b) -> decltype(x->SetBounds(b.Left, b.Top, b.Width, b.Height)) {
            x->SetBounds(b.Left, b.Top, b.Width, b.Height);
        });
    set(row.Caption, " has no caption",
        [](auto* x, const auto& v) -> decltype(x->SetCaption(std::string(v))) {
            x->SetCaption(std::string(v));
        });
    set(row.Color, " has no colour",
        [](auto* x, const auto& v) -> decltype(x->SetColor(v)) { x->SetColor(v); });
    set(row.BevelOuter, " has no bevel",
        [](auto* x, const auto& v) -> decltype(x->SetBevelOuter(v)) { x->SetBevelOuter(v); });
    set(row.Shape, " has no shape",
        [](auto* x, const auto& v) -> decltype(x->SetShape(v)) { x->SetShape(v); });
    set(row.BrushColor, " has no brush",
        [](auto* x, const auto& v) -> decltype(x->SetBrushColor(v)) { x->SetBrushColor(v); });
    set(row.PenColor, " has no pen",
        [](auto* x, const auto& v) -> decltype(x->SetPenColor(v)) { x->SetPenColor(v); });
    set(row.PenWidth, " has no pen width",
        [](auto* x, const auto& v) -> decltype(x->SetPenWidth(v)) { x->SetPenWidth(v); });
    set(row.LabelCaption, " has no label",
        [](auto* x, const auto& v) -> decltype(x->EditLabel().SetCaption(std::string(v))) {
            x->EditLabel().SetCaption(std::string(v));
        });
    set(row.LabelSize, " has no label size",
        [](auto* x, const auto& v) -> decltype(x->EditLabel().SetSize(v.Width, v.Height)) {
            x->EditLabel().SetSize(v.Width, v.Height);
        });
    set(row.Interval, " has no interval",
        [](auto* x, const auto& v) -> decltype(x->SetInterval(v)) { x->SetInterval(v); });
    set(row.Enabled, " has no enabled state",
        [](auto* x, const auto& v) -> decltype(x->SetEnabled(v)) { x->SetEnabled(v); });
    set(row.TabOrder, " has no tab order",
        [](auto* x, const auto& v) -> decltype(x->SetTabOrder(v)) { x->SetTabOrder(v); });

    // The handler is bound last: a timer is armed once all of it is set.
    const TEventKind event = row.Event.Event;
    const THandler<Form> handler = row.Event.Handler;
    if (event == None) return;
    if (!handler) fail(n, " binds an event to no handler");
    auto call = [&form, handler](TObject* sender) { (form.*handler)(sender); };
    if constexpr (requires { c->OnClick = call; }) {
        if (event == OnClick) return void(c->OnClick = call);
    }
    if constexpr (requires { c->OnChange = call; }) {
        if (event == OnChange) return void(c->OnChange = call);
    }
    if constexpr (requires { c->SetOnTimer(call); }) {
        if (event == OnTimer) return c->SetOnTimer(call);
    }
    fail(n, " has no such event");
}

}  // namespace layout_detail

// Builds Form from Layout: sets the form's own settings, then creates each
// component in order, stores it in its member and applies its row. An error
// raised by a component while its row is applied (a timer that cannot start)
// is reported and the rest of the layout is still applied.
template <class Form>
void ApplyLayout(Form& form, const TFormLayout<Form>& Layout) {
    form.SetName(Layout.Name);
    form.SetCaption(std::string(Layout.Caption));
    form.SetBounds(Layout.Bounds.Left, Layout.Bounds.Top, Layout.Bounds.Width,
                   Layout.Bounds.Height);
    form.SetColor(Layout.Color);
    form.SetFont(Layout.Font);
    for (const TComponentLayout<Form>& row : Layout.Components) {
        std::visit(
            [&](auto slot) {
                using C = std::remove_pointer_t<std::remove_reference_t<decltype(form.*slot)>>;
                C* component = form.template CreateComponent<C>();
                form.*slot = component;
                try {
                    layout_detail::applyRow(form, component, row);
                } catch (const ELayoutError&) {
                    throw;
                } catch (...) {
                    ReportError(std::current_exception());
                }
            },
            row.Component);
    }
}

}  // namespace platform
