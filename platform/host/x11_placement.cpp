// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The frame fitted in the screen's pixels, over Qt's own xcb connection.
#include "x11_placement.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "display.h"
#include "placement.h"

namespace platform::host {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The CARDINALs of Property on Window, or none.
std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t Window,
                                     std::string_view Property) {
    const xcb_atom_t name = X11Atom(c, Property, true);
    if (name == XCB_ATOM_NONE) return {};
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, Window, name, XCB_ATOM_CARDINAL, 0, 1024),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// The work area of the current desktop in the screen's pixels (the window
// manager's _NET_WORKAREA), within the root window; the root without one.
QRect workArea(xcb_connection_t* c, xcb_window_t Root, QRect RootArea) {
    const std::vector<std::uint32_t> areas = cardinals(c, Root, "_NET_WORKAREA");
    const std::vector<std::uint32_t> current = cardinals(c, Root, "_NET_CURRENT_DESKTOP");
    const std::size_t desktop = current.empty() ? 0 : current[0];
    if (areas.size() < 4 * (desktop + 1)) return RootArea;
    const std::uint32_t* a = &areas[4 * desktop];
    const QRect area(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                     static_cast<int>(a[3]));
    const QRect inside = area.intersected(RootArea);
    return inside.isEmpty() ? RootArea : inside;
}

// Fits the frame of Window's native window, framed and placed by the window
// manager, in the work area.
void fitFrame(QWindow* Window, const FrameMargins& Margins) {
    xcb_connection_t* c = X11Connection();
    const xcb_window_t window = X11Window(Window);
    if (!c || !window) return;
    const Reply<xcb_get_geometry_reply_t> native(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!native) return;
    const Reply<xcb_translate_coordinates_reply_t> onRoot(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, native->root, 0, 0),
                                        nullptr),
        &std::free);
    const Reply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, native->root), nullptr), &std::free);
    if (!onRoot || !root) return;
    QRect area = workArea(c, native->root, QRect(0, 0, root->width, root->height));
    // With several screens, the part of the work area on the window's own:
    // Qt keeps a screen's origin in its pixels and scales its size.
    const QScreen* screen = Window->screen();
    const qreal ratio = Window->devicePixelRatio();
    if (screen && QGuiApplication::screens().size() > 1) {
        const QRect logical = screen->geometry();
        const QRect own(logical.topLeft(),
                        QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
        if (const QRect inside = area.intersected(own); !inside.isEmpty()) area = inside;
    }
    const QPoint at(onRoot->dst_x - Margins.Left, onRoot->dst_y - Margins.Top);
    const QSize frame(native->width + Margins.Left + Margins.Right,
                      native->height + Margins.Top + Margins.Bottom);
    const QPoint place = FitInto(at, frame, area);
    if (place == at) return;
    // Qt asks with the client's place (static gravity): so does this.
    const std::uint32_t position[] = {static_cast<std::uint32_t>(place.x() + Margins.Left),
                                      static_cast<std::uint32_t>(place.y() + Margins.Top)};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(c);
}

// Waits for the window's first exposure: the window manager has framed and
// placed it by then, so its place on the screen is known for sure.
class FitWhenExposed final : public QObject {
  public:
    FitWhenExposed(QWindow* Window, const FrameMargins& Margins)
        : QObject(Window), margins_(Margins) {
        Window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        auto* window = static_cast<QWindow*>(Object);
        if (Event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            fitFrame(window, margins_);
            deleteLater();
        }
        return false;
    }

  private:
    FrameMargins margins_;
};

}  // namespace

void FitFrameInScreenPixels(QWindow* Window, const FrameMargins& Margins) {
    if (!X11Window(Window)) return;
    new FitWhenExposed(Window, Margins);
}

}  // namespace platform::host
