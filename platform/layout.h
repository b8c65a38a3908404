// A form's layout as data: one entry per component (kind, name, parent, bounds,
// settings, tab order, event and handler), applied when the form is created.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "platform/application.h"
#include "platform/button.h"
#include "platform/form.h"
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

template <class C, class V, class Apply>
void set(C* component, const char* name, const char* what, const std::optional<V>& value,
         Apply&& apply) {
    if (!value) return;
    if constexpr (requires { apply(component, *value); }) {
        apply(component, *value);
    } else {
        throw ELayoutError(std::string(name) + " has no " + what);
    }
}

template <class Form, class C>
void applyRow(Form& form, C* c, const TComponentLayout<Form>& row) {
    using namespace std::string_literals;
    const char* n = row.Name;
    c->SetName(n);
    if (row.Parent) {
        if constexpr (std::is_base_of_v<TControl, C>) {
            TWinControl* parent = nullptr;
            if (form.Name() == row.Parent) {
                parent = &form;
            } else {
                for (int i = 0; i < form.ComponentCount() && !parent; ++i) {
                    if (form.Components(i)->Name() == row.Parent)
                        parent = dynamic_cast<TWinControl*>(form.Components(i));
                }
            }
            if (!parent) throw ELayoutError(n + " has no parent named "s + row.Parent);
            c->SetParent(parent);
        } else {
            throw ELayoutError(n + " cannot have a parent"s);
        }
    }
    // clang-format off
    set(c, n, "bounds", row.Bounds, [](auto* x, TBounds b) -> decltype(x->SetBounds(0, 0, 0, 0)) {
        return x->SetBounds(b.Left, b.Top, b.Width, b.Height); });
    set(c, n, "caption", row.Caption, [](auto* x, std::string_view v) -> decltype(x->SetCaption("")) {
        return x->SetCaption(std::string(v)); });
    set(c, n, "colour", row.Color, [](auto* x, TColor v) -> decltype(x->SetColor(v)) {
        return x->SetColor(v); });
    set(c, n, "bevel", row.BevelOuter, [](auto* x, TBevelCut v) -> decltype(x->SetBevelOuter(v)) {
        return x->SetBevelOuter(v); });
    set(c, n, "shape", row.Shape, [](auto* x, TShapeType v) -> decltype(x->SetShape(v)) {
        return x->SetShape(v); });
    set(c, n, "brush", row.BrushColor, [](auto* x, TColor v) -> decltype(x->SetBrushColor(v)) {
        return x->SetBrushColor(v); });
    set(c, n, "pen", row.PenColor, [](auto* x, TColor v) -> decltype(x->SetPenColor(v)) {
        return x->SetPenColor(v); });
    set(c, n, "pen width", row.PenWidth, [](auto* x, int v) -> decltype(x->SetPenWidth(v)) {
        return x->SetPenWidth(v); });
    set(c, n, "label", row.LabelCaption, [](auto* x, std::string_view v)
            -> decltype(x->EditLabel().SetCaption("")) {
        return x->EditLabel().SetCaption(std::string(v)); });
    set(c, n, "label size", row.LabelSize, [](auto* x, TLabelSize v)
            -> decltype(x->EditLabel().SetSize(0, 0)) {
        return x->EditLabel().SetSize(v.Width, v.Height); });
    set(c, n, "interval", row.Interval, [](auto* x, std::uint32_t v) -> decltype(x->SetInterval(v)) {
        return x->SetInterval(v); });
    set(c, n, "enabled state", row.Enabled, [](auto* x, bool v) -> decltype(x->SetEnabled(v)) {
        return x->SetEnabled(v); });
    set(c, n, "tab order", row.TabOrder, [](auto* x, int v) -> decltype(x->SetTabOrder(v)) {
        return x->SetTabOrder(v); });
    // clang-format on

    // The handler is bound last: a timer is armed once all of it is set.
    const auto& [event, handler] = row.Event;
    if (event == None) return;
    if (!handler) throw ELayoutError(n + " binds an event to no handler"s);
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
    throw ELayoutError(n + " has no such event"s);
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
                    if (Application) Application->HandleException(std::current_exception());
                }
            },
            row.Component);
    }
}

}  // namespace platform
