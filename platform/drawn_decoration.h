// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A window decoration drawn by the program, for a Wayland compositor that draws
// none:
// a title bar painted by the user's style (its colours, the window's title and
// icon, the minimise, maximise and close buttons) above the client, and a
// border to resize the window by.
#pragma once

#include <QPointer>
#include <QStyle>
#include <QWidget>

class QMenu;

#include "platform/host/display/placement.h"

namespace platform {

class DrawnDecoration final : public QWidget {
  public:
    // Client becomes the decoration's child, placed inside it.
    explicit DrawnDecoration(QWidget* Client);

    // The decoration's width on each side for Window's style and font: also
    // what the program leaves for a decoration that the compositor draws.
    static host::DecorationMargins MarginsFor(const QWidget* Window);
    host::DecorationMargins Margins() const { return MarginsFor(this); }

    // Where the title bar shows one of its parts (a button, the title), in
    // the decoration's coordinates; empty where it shows none.
    QRect TitleBarPart(QStyle::SubControl Part) const;

    // The edges a press at Position on a decoration of Size resizes by: none
    // inside the border, one side or a corner on it, never both sides of an
    // axis, however small the window.
    static Qt::Edges EdgesAt(QSize Size, QPoint Position);

    // Opens the program's window menu at Where (global): Restore, Move, Size,
    // Minimise, Maximise and Close, each enabled where it applies, in the
    // user's language. Alt+Space opens it, and so does a right click on the
    // title bar where the compositor shows no menu of its own.
    QMenu* ShowWindowMenu(QPoint Where);

  protected:
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

  private:
    Qt::Edges edgesAt(QPoint Position) const;
    QWidget* bar_;
    QWidget* client_;
    QPointer<QMenu> menu_;
};

}  // namespace platform
