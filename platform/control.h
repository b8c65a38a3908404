// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Visible controls. A TWinControl is backed by a Qt widget; a TGraphicControl owns
// no widget and is painted by its parent. Bounds are relative to the parent's
// client area and may lie anywhere in the 32-bit plane.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/graphics.h"
#include "platform/host/refresh/frame_clock.h"

class QPainter;

namespace platform {

class TWinControl;
class TGraphicControl;

// A rectangle in 64-bit arithmetic, so that Left + Width never overflows.
struct TBox {
    std::int64_t Left, Top, Right, Bottom;  // half-open: [Left, Right) x [Top, Bottom)
    bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
    TBox Intersected(const TBox& Other) const;
};

// Shows a frame in which one graphic child alone changed, from Old to New, by
// other means than Qt's repaint (the X server's drawing, a compositor's
// subsurface): true if it did, and then the screen shows exactly what the
// repaint would have put there.
class TFrameShortcut {
  public:
    virtual bool ShowFrame(const TGraphicControl& Control, const TBox& Old, const TBox& New) = 0;

  protected:
    ~TFrameShortcut() = default;
};

class TControl : public TComponent {
  public:
    explicit TControl(TComponent* Owner) : TComponent(Owner) {}
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* Parent);

    std::int32_t Left() const { return left_; }
    std::int32_t Top() const { return top_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    void SetLeft(std::int32_t Value) { SetBounds(Value, top_, width_, height_); }
    void SetTop(std::int32_t Value) { SetBounds(left_, Value, width_, height_); }
    void SetWidth(std::int32_t Value) { SetBounds(left_, top_, Value, height_); }
    void SetHeight(std::int32_t Value) { SetBounds(left_, top_, width_, Value); }
    // Setting the bounds it already has does nothing.
    void SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value);

    TColor Color() const { return color_; }
    void SetColor(TColor Value);

    // The control's box in its parent's client coordinates.
    TBox BoundsBox() const;

  protected:
    virtual void BoundsChanged(const TBox& Old) = 0;
    virtual void CaptionChanged() {}
    virtual void ColorChanged() {}

  private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    std::int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::string caption_;
    TColor color_ = clBtnFace;
};

class TWinControl : public TControl {
  public:
    // Takes ownership of Widget (which has no Qt parent yet).
    TWinControl(TComponent* Owner, QWidget* Widget);
    ~TWinControl() override;

    QWidget* Widget() const { return widget_; }
    void SetParent(TWinControl* Parent) override;

    int TabOrder() const { return tabOrder_; }
    // Position among the parent's tab stops; the parent chains them in this order.
    void SetTabOrder(int Value);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool Value);

    const std::vector<TControl*>& Controls() const { return controls_; }

    // Repaints the part of Box that lies in the client area; nothing if none does.
    void InvalidateBox(const TBox& Box);
    // Paints the graphic children that meet Area, in creation order, each where
    // it was at the last frame; all but Skip, which is shown by other means.
    void PaintGraphicControls(QPainter& Painter, const QRect& Area,
                              const TGraphicControl* Skip = nullptr) const;

    // The part of Box that lies in the client area, or none.
    std::optional<QRect> ClientPart(const TBox& Box) const;

    // How many frames have been sent to the screen for graphic children.
    std::uint64_t FrameCount() const { return frames_; }

  protected:
    void BoundsChanged(const TBox& Old) override;
    void ColorChanged() override;
    // Frames in which one graphic child alone changed go to Shortcut first
    // (null: none do); it must outlive its use here or be taken back.
    void SetFrameShortcut(TFrameShortcut* Shortcut) { shortcut_ = Shortcut; }
    // A control was placed on this one or taken off it.
    virtual void ControlsChanged() {}

  private:
    friend class TControl;
    friend class TGraphicControl;
    void insertControl(TControl* Control);
    void removeControl(TControl* Control);
    void updateTabChain();
    // A graphic child moved or changed: it is shown anew at the next frame.
    void graphicChanged(TGraphicControl* Control);
    // The frame clock's frame: the old and the new place of every changed child.
    void paintFrame();

    // What the frame clock calls when this control's frame is due.
    struct FrameTarget final : host::FrameClient {
        explicit FrameTarget(TWinControl* Owner) : owner(Owner) {}
        void PaintFrame() override { owner->paintFrame(); }
        TWinControl* owner;
    };

    QPointer<QWidget> widget_;
    std::vector<TControl*> controls_;
    std::vector<TGraphicControl*> graphics_;  // the graphic ones among controls_
    std::vector<TGraphicControl*> changed_;   // those to show anew at the next frame
    FrameTarget frameTarget_{this};
    TFrameShortcut* shortcut_ = nullptr;
    std::vector<QRect> frameRects_;  // the places a frame repaints, kept for their storage
    std::uint64_t frames_ = 0;
    int tabOrder_ = -1;
    bool tabStop_ = true;
    Qt::FocusPolicy focusPolicy_ = Qt::NoFocus;  // the widget's, while TabStop is off
};

class TGraphicControl : public TControl {
  public:
    explicit TGraphicControl(TComponent* Owner) : TControl(Owner) {}
    ~TGraphicControl() override;
    void SetParent(TWinControl* Parent) override;
    // Paints the control into Box, in its parent's client coordinates.
    virtual void Paint(QPainter& Painter, const TBox& Box) const = 0;

  protected:
    void BoundsChanged(const TBox& Old) override;
    // Shows the control anew at the next frame.
    void Invalidate();

  private:
    friend class TWinControl;
    TBox shown_{0, 0, 0, 0};
    bool changed_ = false;  // waiting in the parent's list for the next frame
};

}  // namespace platform
