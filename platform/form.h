// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A top-level window. Its bounds are the outer ones (frame and title bar
// included) where the window system tells the frame's size; controls are placed
// in its client area and keep their places when it is resized.
#pragma once

#include "platform/control.h"
#include "platform/drawn_decoration.h"
#include "platform/graphics.h"
#include "platform/host/x11/decoration_extents.h"

class QAccessibleInterface;
class QObject;
class QString;

namespace platform {

// Assistive technology's view of a form: a window (a frame on AT-SPI), or the
// client area inside a frame the program draws. A factory for QAccessible,
// installed by the application object.
QAccessibleInterface* AccessibleForm(const QString& ClassName, QObject* Object);

class TForm : public TWinControl {
  public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;

    TFontInfo Font() const { return font_; }
    void SetFont(const TFontInfo& Font);

    // Places and shows the window: the frame at Left, Top with the outer size
    // Width x Height where the frame's size is known before mapping. Bounds
    // set once it is shown move and size it at once.
    void Show();

  protected:
    void BoundsChanged(const TBox& Old) override;
    void CaptionChanged() override;
    void ColorChanged() override;

  private:
    void applyPalette();
    // The top-level window: the client widget, or the frame drawn around it.
    QWidget* window() const;
    TFontInfo font_;
    DrawnDecoration* drawnFrame_ = nullptr;  // the program's own frame, where it draws one
    host::DecorationExtentsRequest frameExtents_;
    host::DecorationMargins margins_;  // the frame's, as the client was placed inside it
};

}  // namespace platform
