// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A form's layout as data: one entry per component (kind, name, parent, bounds,
// settings, tab order, event and handler), applied when the form is created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/button.h"
#include "platform/exceptions.h"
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

// Hands each setting of Row to Visit(value, what a kind without it lacks,
// how it is applied): Apply(component, value) is well-formed only for a kind
// that takes the setting.
template <class Form, class Visit>
constexpr void forEachSetting(const TComponentLayout<Form>& row, Visit&& visit) {
    visit(row.Bounds, " has no bounds",
          [](auto* x, const auto& b) -> decltype(x->SetBounds(b.Left, b.Top, b.Width, b.Height)) {
              x->SetBounds(b.Left, b.Top, b.Width, b.Height);
          });
    visit(row.Caption, " has no caption",
          [](auto* x, const auto& v) -> decltype(x->SetCaption(std::string(v))) {
              x->SetCaption(std::string(v));
          });
    visit(row.Color, " has no colour",
          [](auto* x, const auto& v) -> decltype(x->SetColor(v)) { x->SetColor(v); });
    visit(row.BevelOuter, " has no bevel",
          [](auto* x, const auto& v) -> decltype(x->SetBevelOuter(v)) { x->SetBevelOuter(v); });
    visit(row.Shape, " has no shape",
          [](auto* x, const auto& v) -> decltype(x->SetShape(v)) { x->SetShape(v); });
    visit(row.BrushColor, " has no brush",
          [](auto* x, const auto& v) -> decltype(x->SetBrushColor(v)) { x->SetBrushColor(v); });
    visit(row.PenColor, " has no pen",
          [](auto* x, const auto& v) -> decltype(x->SetPenColor(v)) { x->SetPenColor(v); });
    visit(row.PenWidth, " has no pen width",
          [](auto* x, const auto& v) -> decltype(x->SetPenWidth(v)) { x->SetPenWidth(v); });
    visit(row.LabelCaption, " has no label",
          [](auto* x, const auto& v) -> decltype(x->EditLabel().SetCaption(std::string(v))) {
              x->EditLabel().SetCaption(std::string(v));
          });
    visit(row.LabelSize, " has no label size",
          [](auto* x, const auto& v) -> decltype(x->EditLabel().SetSize(v.Width, v.Height)) {
              x->EditLabel().SetSize(v.Width, v.Height);
          });
    visit(row.Interval, " has no interval",
          [](auto* x, const auto& v) -> decltype(x->SetInterval(v)) { x->SetInterval(v); });
    visit(row.Enabled, " has no enabled state",
          [](auto* x, const auto& v) -> decltype(x->SetEnabled(v)) { x->SetEnabled(v); });
    visit(row.TabOrder, " has no tab order",
          [](auto* x, const auto& v) -> decltype(x->SetTabOrder(v)) { x->SetTabOrder(v); });
}

// The events a kind C has.
template <class C>
constexpr bool hasEvent(TEventKind Event) {
    switch (Event) {
        case OnClick:
            return requires(C * c, TNotifyEvent f) { c->OnClick = f; };
        case OnChange:
            return requires(C * c, TNotifyEvent f) { c->OnChange = f; };
        case OnTimer:
            return requires(C * c, TNotifyEvent f) { c->SetOnTimer(f); };
        case None:
            return true;
    }
    return false;
}

template <class Form, class Slot>
using TKindOf = std::remove_pointer_t<
    std::remove_reference_t<decltype(std::declval<Form&>().*std::declval<Slot>())>>;

// Each setting is applied when the row has it. A setting that the kind C does
// not have is reported when it is applied, with the component's name, for a
// layout that LayoutFits did not check when it was compiled.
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
    forEachSetting(row, [n, c](const auto& Value, const char* Missing, auto&& Apply) {
        if (!Value) return;
        if constexpr (std::is_invocable_v<decltype(Apply), C*, decltype(*Value)>)
            Apply(c, *Value);
        else
            fail(n, Missing);
    });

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

// What LayoutFits finds, each a compile error that names it.
namespace layout_fault {
void SettingTheKindDoesNotTake(const char* Component, const char* Missing);
void EventTheKindDoesNotHave(const char* Component);
void EventBoundToNoHandler(const char* Component);
void NameGivenTwice(const char* Component);
void ParentNotAnEarlierControl(const char* Component, const char* Parent);
void ParentOfAComponentThatTakesNone(const char* Component);
}  // namespace layout_fault

namespace layout_detail {

constexpr bool sameName(const char* A, const char* B) {
    return std::string_view(A ? A : "") == std::string_view(B ? B : "");
}

}  // namespace layout_detail

// Checks Layout when the program is compiled: used in a static_assert, a
// layout with a fault does not build, and the error names the fault (one of
// layout_fault's). Each row's settings and event must be its kind's, each name
// the only one, and each parent the form or a control of an earlier row.
template <class Form>
consteval bool LayoutFits(const TFormLayout<Form>& Layout) {
    const auto rows = Layout.Components;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TComponentLayout<Form>& row = rows[i];
        const char* n = row.Name;
        if (layout_detail::sameName(n, Layout.Name)) layout_fault::NameGivenTwice(n);
        for (std::size_t j = 0; j < i; ++j)
            if (layout_detail::sameName(n, rows[j].Name)) layout_fault::NameGivenTwice(n);
        std::visit(
            [&](auto slot) {
                using C = layout_detail::TKindOf<Form, decltype(slot)>;
                layout_detail::forEachSetting(
                    row, [n](const auto& Value, const char* Missing, auto&& Apply) {
                        if constexpr (!std::is_invocable_v<decltype(Apply), C*, decltype(*Value)>)
                            if (Value) layout_fault::SettingTheKindDoesNotTake(n, Missing);
                    });
                if (!layout_detail::hasEvent<C>(row.Event.Event))
                    layout_fault::EventTheKindDoesNotHave(n);
                if (row.Event.Event != None && !row.Event.Handler)
                    layout_fault::EventBoundToNoHandler(n);
                if (!row.Parent) return;
                if constexpr (!std::is_base_of_v<TControl, C>) {
                    layout_fault::ParentOfAComponentThatTakesNone(n);
                } else {
                    bool found = layout_detail::sameName(row.Parent, Layout.Name);
                    for (std::size_t j = 0; j < i && !found; ++j) {
                        found = layout_detail::sameName(row.Parent, rows[j].Name) &&
                                std::visit(
                                    [](auto earlier) {
                                        return std::is_base_of_v<
                                            TWinControl,
                                            layout_detail::TKindOf<Form, decltype(earlier)>>;
                                    },
                                    rows[j].Component);
                    }
                    if (!found) layout_fault::ParentNotAnEarlierControl(n, row.Parent);
                }
            },
            row.Component);
    }
    return true;
}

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
                using C = layout_detail::TKindOf<Form, decltype(slot)>;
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
