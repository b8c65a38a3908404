// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The top-level window and its placement.
#include "platform/form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBackingStore>
#include <QFont>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/host/display/display.h"
#include "platform/host/display/placement.h"
#include "platform/host/wayland/wayland_decorations.h"
#include "platform/host/x11/x11_placement.h"
#include "platform/host/x11/x11_window.h"

namespace platform {

namespace {

// The form's client area: paints the background and any graphic controls on it.
class FormWidget final : public QWidget {
  public:
    explicit FormWidget(TForm* Form) : form_(Form) {}

  protected:
    void paintEvent(QPaintEvent* Event) override {
        if (form_->Controls().empty()) return;
        QPainter painter(this);
        form_->PaintGraphicControls(painter, Event->rect());
    }

  private:
    TForm* form_;
};

// Paints each widget in Window once into a small scratch image: the fonts'
// glyphs, the style's cached pictures and the painting code are then ready
// when the window's first frame is painted. The window's buffer is made at
// its size, too, as the first frame would make it. Done while the window
// manager takes a new window in, which is several milliseconds of its own
// work, the first frame comes that much sooner. No widget is painted beyond a
// corner of kMost, so no image near the window's size is made beyond the
// buffer the window needs anyway.
void readyFirstPaint(QWidget* Window) {
    constexpr QSize kMost(128, 64);
    const qreal ratio = Window->devicePixelRatioF();
    for (QWidget* widget : Window->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        const QSize size = widget->size().boundedTo(kMost);
        if (size.isEmpty()) continue;
        QImage scratch(size * ratio, QImage::Format_RGB32);
        if (scratch.isNull()) return;  // out of memory: the first frame does it all
        scratch.setDevicePixelRatio(ratio);
        widget->render(&scratch, QPoint(), QRegion(QRect(QPoint(), size)),
                       QWidget::DrawWindowBackground);
    }
    if (QBackingStore* store = Window->backingStore(); store && store->size() != Window->size())
        store->resize(Window->size());
}

}  // namespace

// Assistive technology sees a form as a window (a frame on AT-SPI), not as the
// plain container Qt takes an unknown widget for; inside a frame the program
// draws, the frame is the window and the form its client area.
QAccessibleInterface* AccessibleForm(const QString&, QObject* Object) {
    if (auto* widget = dynamic_cast<FormWidget*>(Object))
        return new QAccessibleWidget(
            widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client);
    if (auto* frame = dynamic_cast<DrawnDecoration*>(Object))
        return new QAccessibleWidget(frame, QAccessible::Window);
    return nullptr;
}

TForm::TForm(TComponent* Owner) : TWinControl(Owner, new FormWidget(this)) {
    Widget()->setAutoFillBackground(true);
    applyPalette();
    if (host::WhoDrawsWaylandDecorations() == host::WaylandDecorations::Program) {
        drawnFrame_ = new DrawnDecoration(Widget());
        return;
    }
    // Asked now, answered while the controls are being built. The native
    // window is made for it, and under Wayland so that Qt's own frame, if it
    // draws one, has its size by the time the form is shown.
    if (host::OnX11() || host::OnWayland()) Widget()->winId();
    frameExtents_.Send(Widget()->windowHandle());
}

TForm::~TForm() {
    // The controls go while the client is whole; the frame then takes the
    // client with it.
    DestroyComponents();
    delete drawnFrame_;
}

QWidget* TForm::window() const {
    return drawnFrame_ ? static_cast<QWidget*>(drawnFrame_) : Widget();
}

void TForm::SetFont(const TFontInfo& Font) {
    font_ = Font;
    QFont font(QString::fromUtf8(Font.Name));
    if (Font.Height < 0) {
        font.setPixelSize(-Font.Height);
    } else if (Font.Height > 0) {
        // A positive height includes the internal leading; near enough for a layout.
        font.setPixelSize(Font.Height);
    }
    Widget()->setFont(font);
    applyPalette();
}

void TForm::Show() {
    // Polished now, while the window manager works out the frame's size.
    Widget()->ensurePolished();
    host::DecorationMargins margins = frameExtents_.Receive();
    if (host::OnWayland()) margins = host::QtDecorationMargins(Widget()->windowHandle());
    // Where the window would not fit on the screen at its place, it is moved
    // just enough to be all there; where it fits, it stays exactly put. The
    // offscreen platform's screen is a made-up size no one looks at, and under
    // Wayland the compositor places windows.
    const QPoint topLeft(Left(), Top());
    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const bool x11 = host::OnX11();
    if (screen && QGuiApplication::platformName() != QLatin1String("offscreen") &&
        !host::OnWayland()) {
        QSize frame(Width(), Height());
        if (x11) {
            // The margins are the screen's pixels, not scaled with the client:
            // at most this big in logical pixels. What is left to the pixel is
            // made good in the screen's pixels before the window is shown.
            const qreal ratio = screen->devicePixelRatio();
            const int across = margins.Left + margins.Right, down = margins.Top + margins.Bottom;
            frame = QSize(Width() - across + static_cast<int>(across / ratio),
                          Height() - down + static_cast<int>(down / ratio));
        }
        const QPoint place =
            host::FitInto(topLeft, frame, screen->availableGeometry(), screen->geometry());
        if (place != topLeft) SetBounds(place.x(), place.y(), Width(), Height());
    }
    if (drawnFrame_) {
        // The program's frame stands at Left, Top with the outer size.
        drawnFrame_->setGeometry(Left(), Top(), std::max(1, Width()), std::max(1, Height()));
        drawnFrame_->show();
        return;
    }
    // A frame the compositor draws is not told before mapping: the client
    // gets what a frame of the program's would leave it, as under X11.
    if (host::WhoDrawsWaylandDecorations() == host::WaylandDecorations::Compositor)
        margins = DrawnDecoration::MarginsFor(Widget());
    QWidget* window = Widget();
    const int width = std::max(1, Width() - margins.Left - margins.Right);
    const int height = std::max(1, Height() - margins.Top - margins.Bottom);
    // The client goes inside the frame, so that the frame stands at Left, Top.
    window->setGeometry(Left() + margins.Left, Top() + margins.Top, width, height);
    // Qt loads the window's cursor before it asks for the window to be mapped:
    // a theme lookup, files read and several round trips, a millisecond or
    // more. A window disabled at that moment gets none, so the flag alone is
    // set around show() (nothing is told of it) and the cursor is set once the
    // map is asked for. With assistive technology listening, the window is
    // never shown as disabled, even for that moment. (Qt 6.4 and 6.8 alike:
    // creating a widget's window applies its cursor only where it is
    // enabled; a later Qt that loads it after the map makes this moot, not
    // wrong.)
    const bool cursorAfterMap = x11 && window->isEnabled() && !QAccessible::isActive();
    // The window's names are on it before the map is asked for, so that the
    // window manager and the desktop never see it without them.
    host::WriteX11Properties(window->windowHandle());
    if (cursorAfterMap) window->setAttribute(Qt::WA_Disabled, true);
    window->show();
    if (cursorAfterMap) window->setAttribute(Qt::WA_Disabled, false);
    // Where the window manager's decoration turns out other than it said (it
    // answered late, or not at all), the client is fitted to it after the map.
    // (Qt's window has the geometry asked for from show() on.)
    if (x11)
        host::HoldFrameInPlace(window->windowHandle(), margins,
                               [this](const host::DecorationMargins& Found) { margins_ = Found; });
    // A window manager that frames the window is now taking it in.
    if (x11 && (margins.Left || margins.Right || margins.Top || margins.Bottom))
        readyFirstPaint(window);
    if (cursorAfterMap && window->windowHandle())
        window->windowHandle()->setCursor(window->cursor());
    // Where Qt draws the frame itself (Wayland), its size is known only now,
    // before the first frame is painted: take it off the client.
    const host::DecorationMargins frame = host::QtDecorationMargins(window->windowHandle());
    margins_ = margins;
    if (frame.Left || frame.Right || frame.Top || frame.Bottom) {
        margins_ = frame;
        window->resize(std::max(1, Width() - frame.Left - frame.Right),
                       std::max(1, Height() - frame.Top - frame.Bottom));
    }
}

void TForm::BoundsChanged(const TBox& Old) {
    // The outer bounds take effect when the form is shown; once it is, they
    // take effect at once, the frame's margins kept as they were found.
    if (!window()->isVisible()) return;
    window()->move(Left(), Top());
    if (Old.Right - Old.Left == Width() && Old.Bottom - Old.Top == Height()) return;
    if (drawnFrame_) {
        drawnFrame_->resize(std::max(1, Width()), std::max(1, Height()));
        return;
    }
    Widget()->resize(std::max(1, Width() - margins_.Left - margins_.Right),
                     std::max(1, Height() - margins_.Top - margins_.Bottom));
}

void TForm::CaptionChanged() {
    window()->setWindowTitle(QString::fromStdString(Caption()));
    host::WriteX11Properties(window()->windowHandle());
}

void TForm::ColorChanged() { applyPalette(); }

void TForm::applyPalette() {
    // System colours come from the style's palette, not from what was set here.
    const QPalette system = QApplication::palette();
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Window, ToQColor(Color(), system));
    palette.setColor(QPalette::WindowText, ToQColor(font_.Color, system));
    Widget()->setPalette(palette);
}

}  // namespace platform
