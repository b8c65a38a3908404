// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A window frame drawn by the program, for a Wayland compositor that draws none:
// a title bar painted by the user's style (its colours, the window's title and
// icon, the minimise, maximise and close buttons) above the client, and a
// border to resize the window by.
#pragma once

#include <QStyle>
#include <QWidget>

#include "platform/host/frame_margins.h"

namespace platform {

class DrawnFrame final : public QWidget {
  public:
    // Client becomes the frame's child, placed inside the frame.
    explicit DrawnFrame(QWidget* Client);

    // The frame's width on each side for Window's style and font: also what the
    // program leaves for a frame that the compositor draws.
    static host::FrameMargins MarginsFor(const QWidget* Window);
    host::FrameMargins Margins() const { return MarginsFor(this); }

    // Where the title bar shows one of its parts (a button, the title), in
    // the frame's coordinates; empty where it shows none.
    QRect TitleBarPart(QStyle::SubControl Part) const;

  protected:
    bool event(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

  private:
    Qt::Edges edgesAt(QPoint Position) const;
    QWidget* bar_;
    QWidget* client_;
};

}  // namespace platform
