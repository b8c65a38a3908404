// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Bounds, parents and repainting shared by all controls.
#include "platform/control.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "platform/invoke.h"

namespace platform {

TBox TBox::Intersected(const TBox& Other) const {
    return {std::max(Left, Other.Left), std::max(Top, Other.Top), std::min(Right, Other.Right),
            std::min(Bottom, Other.Bottom)};
}

TControl::~TControl() {
    if (parent_) parent_->removeControl(this);
}

void TControl::SetParent(TWinControl* Parent) {
    if (Parent == parent_) return;
    if (parent_) parent_->removeControl(this);
    parent_ = Parent;
    if (parent_) parent_->insertControl(this);
}

void TControl::SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                         std::int32_t Height) {
    if (Left == left_ && Top == top_ && Width == width_ && Height == height_) return;
    const TBox old = BoundsBox();
    left_ = Left;
    top_ = Top;
    width_ = Width;
    height_ = Height;
    BoundsChanged(old);
}

void TControl::SetCaption(const std::string& Value) {
    if (Value == caption_) return;
    caption_ = Value;
    CaptionChanged();
}

void TControl::SetColor(TColor Value) {
    if (Value == color_) return;
    color_ = Value;
    ColorChanged();
}

TBox TControl::BoundsBox() const {
    return {left_, top_, std::int64_t{left_} + std::max(width_, 0),
            std::int64_t{top_} + std::max(height_, 0)};
}

TWinControl::TWinControl(TComponent* Owner, QWidget* Widget) : TControl(Owner), widget_(Widget) {}

TWinControl::~TWinControl() {
    // Owned components may hold widgets inside this one: they go first.
    DestroyComponents();
    for (TControl* control : controls_) control->parent_ = nullptr;
    for (TGraphicControl* graphic : changed_) graphic->changed_ = false;
    controls_.clear();
    graphics_.clear();
    changed_.clear();
    if (host::FrameClock* clock = ProgramFrameClock()) clock->Forget(&frameTarget_);
    delete widget_.data();
}

void TWinControl::SetParent(TWinControl* Parent) {
    if (Parent == this->Parent()) return;
    TControl::SetParent(Parent);
    if (!widget_) return;
    widget_->setParent(Parent ? Parent->Widget() : nullptr);
    widget_->setGeometry(Left(), Top(), Width(), Height());
    if (Parent) {
        widget_->show();
        Parent->updateTabChain();
    }
}

void TWinControl::SetTabOrder(int Value) {
    if (Value == tabOrder_) return;
    tabOrder_ = Value;
    if (Parent()) Parent()->updateTabChain();
}

void TWinControl::SetTabStop(bool Value) {
    if (Value == tabStop_) return;
    tabStop_ = Value;
    if (widget_) {
        // The widget's own focus policy is kept while it is off, and comes back.
        if (!Value) {
            focusPolicy_ = widget_->focusPolicy();
            widget_->setFocusPolicy(Qt::NoFocus);
        } else {
            widget_->setFocusPolicy(focusPolicy_);
        }
    }
    if (Parent()) Parent()->updateTabChain();
}

void TWinControl::insertControl(TControl* Control) {
    controls_.push_back(Control);
    if (auto* graphic = dynamic_cast<TGraphicControl*>(Control)) graphics_.push_back(graphic);
    ControlsChanged();
}

void TWinControl::removeControl(TControl* Control) {
    std::erase(controls_, Control);
    ControlsChanged();
    // Called from the control's destructor too, where its dynamic type is gone.
    const auto isControl = [Control](const TGraphicControl* g) {
        return static_cast<const TControl*>(g) == Control;
    };
    const auto found = std::find_if(graphics_.begin(), graphics_.end(), isControl);
    if (found == graphics_.end()) return;
    TGraphicControl* graphic = *found;
    graphics_.erase(found);
    if (graphic->changed_) {
        std::erase(changed_, graphic);
        graphic->changed_ = false;
    }
    InvalidateBox(graphic->shown_);
}

void TWinControl::graphicChanged(TGraphicControl* Control) {
    host::FrameClock* clock = ProgramFrameClock();
    if (!widget_ || !widget_->isVisible() || !clock) {
        // Nothing is on the screen yet, or no clock paces the frames: the new
        // place is taken at once, and Qt paints the old and the new one at
        // its next update, as for any widget (nothing where none is shown).
        InvalidateBox(Control->shown_);
        Control->shown_ = Control->BoundsBox();
        InvalidateBox(Control->shown_);
        return;
    }
    if (!Control->changed_) {
        Control->changed_ = true;
        changed_.push_back(Control);
    }
    clock->Changed(&frameTarget_);
}

std::optional<QRect> TWinControl::ClientPart(const TBox& Box) const {
    if (!widget_) return std::nullopt;
    const TBox visible = Box.Intersected({0, 0, widget_->width(), widget_->height()});
    if (visible.IsEmpty()) return std::nullopt;
    // Within the client area, so every coordinate now fits an int.
    return QRect(static_cast<int>(visible.Left), static_cast<int>(visible.Top),
                 static_cast<int>(visible.Right - visible.Left),
                 static_cast<int>(visible.Bottom - visible.Top));
}

void TWinControl::paintFrame() {
    if (changed_.empty() || !widget_) return;
    if (changed_.size() == 1 && shortcut_) {
        TGraphicControl* graphic = changed_.front();
        const TBox next = graphic->BoundsBox();
        if (shortcut_->ShowFrame(*graphic, graphic->shown_, next)) {
            graphic->changed_ = false;
            graphic->shown_ = next;
            changed_.clear();
            ++frames_;
            return;
        }
    }
    // The old and the new place of every changed control, painted at once: the
    // frame is due now, and waiting for Qt's update request would cost another
    // pass through the event loop. Places that overlap go as their bounding
    // rectangle, which the window system takes in one piece; far apart ones as
    // a region, so the field between them is not repainted.
    QRect bounds;
    qint64 area = 0;
    frameRects_.clear();
    const auto add = [&](const TBox& box) {
        const std::optional<QRect> part = ClientPart(box);
        if (!part) return;
        bounds |= *part;
        area += qint64{part->width()} * part->height();
        frameRects_.push_back(*part);
    };
    for (TGraphicControl* graphic : changed_) {
        graphic->changed_ = false;
        add(graphic->shown_);
        graphic->shown_ = graphic->BoundsBox();
        add(graphic->shown_);
    }
    changed_.clear();
    if (bounds.isEmpty()) return;
    ++frames_;
    if (qint64{bounds.width()} * bounds.height() <= 2 * area) {
        widget_->repaint(bounds);
        return;
    }
    QRegion region;
    for (const QRect& rect : frameRects_) region += rect;
    widget_->repaint(region);
}

void TWinControl::updateTabChain() {
    std::vector<TWinControl*> stops;
    for (TControl* control : controls_) {
        auto* win = dynamic_cast<TWinControl*>(control);
        if (win && win->tabStop_ && win->tabOrder_ >= 0 && win->widget_) stops.push_back(win);
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](auto* a, auto* b) { return a->tabOrder_ < b->tabOrder_; });
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1]->widget_, stops[i]->widget_);
}

void TWinControl::InvalidateBox(const TBox& Box) {
    if (const std::optional<QRect> part = ClientPart(Box)) widget_->update(*part);
}

void TWinControl::PaintGraphicControls(QPainter& Painter, const QRect& Area,
                                       const TGraphicControl* Skip) const {
    const TBox area{Area.left(), Area.top(), std::int64_t{Area.left()} + Area.width(),
                    std::int64_t{Area.top()} + Area.height()};
    for (const TGraphicControl* graphic : graphics_) {
        if (graphic != Skip && !graphic->shown_.Intersected(area).IsEmpty())
            graphic->Paint(Painter, graphic->shown_);
    }
}

void TWinControl::BoundsChanged(const TBox&) {
    if (widget_) widget_->setGeometry(Left(), Top(), Width(), Height());
}

void TWinControl::ColorChanged() {
    if (widget_) widget_->update();
}

TGraphicControl::~TGraphicControl() {
    // Leave the parent's lists while this is still a graphic control.
    SetParent(nullptr);
}

void TGraphicControl::SetParent(TWinControl* Parent) {
    if (Parent == this->Parent()) return;
    TControl::SetParent(Parent);
    shown_ = BoundsBox();
    if (Parent) Parent->InvalidateBox(shown_);
}

void TGraphicControl::BoundsChanged(const TBox&) { Invalidate(); }

void TGraphicControl::Invalidate() {
    if (Parent()) Parent()->graphicChanged(this);
}

}  // namespace platform
