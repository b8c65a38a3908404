// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The frame fitted in the screen's pixels, over Qt's own xcb connection, and
// kept so while the window manager's decoration turns out other than it said.
#include "x11/x11_placement.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/placement.h"

namespace platform::host {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The CARDINALs of Property on Window, or none.
std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t Window,
                                     std::string_view Property) {
    const xcb_atom_t name = X11Atom(c, Property, true);
    if (name == XCB_ATOM_NONE) return {};
    return X11Property32(c, Window, name, XCB_ATOM_CARDINAL).value_or(std::vector<std::uint32_t>{});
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

bool operator==(const DecorationMargins& A, const DecorationMargins& B) {
    return A.Left == B.Left && A.Right == B.Right && A.Top == B.Top && A.Bottom == B.Bottom;
}

// A margin is a few pixels; anything absurd is taken as none.
int margin(std::int64_t Value) { return Value >= 0 && Value <= 1000 ? static_cast<int>(Value) : 0; }

// The client on the screen and the decoration around it, as they are now.
struct Seen {
    QRect client;  // in the root window's pixels
    DecorationMargins decoration;
    QRect screen, area;  // the window's screen and its work area
    // Taken in by a window manager: reparented into a frame, or given
    // extents; or there is no manager to do it.
    bool framed = false;
};

// A window manager that follows the EWMH names its check window on the root.
bool managerRuns(xcb_connection_t* c, xcb_window_t Root) {
    const xcb_atom_t check = X11Atom(c, "_NET_SUPPORTING_WM_CHECK", true);
    if (check == XCB_ATOM_NONE) return false;
    const std::optional<std::vector<std::uint32_t>> manager =
        X11Property32(c, Root, check, XCB_ATOM_WINDOW);
    return manager && !manager->empty();
}

// The window the manager framed Window in: its ancestor whose parent is the
// root; Window itself where it is not reparented.
xcb_window_t frameWindow(xcb_connection_t* c, xcb_window_t Window, xcb_window_t Root) {
    xcb_window_t id = Window;
    for (int depth = 0; depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr), &std::free);
        if (!tree || tree->parent == Root || tree->parent == XCB_WINDOW_NONE) break;
        id = tree->parent;
    }
    return id;
}

bool look(QWindow* Window, Seen& Out) {
    xcb_connection_t* c = X11Connection();
    const xcb_window_t window = X11Window(Window);
    if (!c || !window) return false;
    const Reply<xcb_get_geometry_reply_t> native(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!native) return false;
    const xcb_window_t rootWindow = native->root;
    const Reply<xcb_translate_coordinates_reply_t> onRoot(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, rootWindow, 0, 0),
                                        nullptr),
        &std::free);
    const Reply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, rootWindow), nullptr), &std::free);
    if (!onRoot || !root) return false;
    Out.client = QRect(onRoot->dst_x, onRoot->dst_y, native->width, native->height);
    Out.screen = QRect(0, 0, root->width, root->height);
    Out.area = workArea(c, rootWindow, Out.screen);
    // With several screens, the part of the root and the work area on the
    // window's own: Qt keeps a screen's origin in its pixels and scales its size.
    const QScreen* screen = Window->screen();
    const qreal ratio = Window->devicePixelRatio();
    if (screen && QGuiApplication::screens().size() > 1) {
        const QRect logical = screen->geometry();
        const QRect own(logical.topLeft(),
                        QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
        if (const QRect inside = Out.screen.intersected(own); !inside.isEmpty())
            Out.screen = inside;
        if (const QRect inside = Out.area.intersected(Out.screen); !inside.isEmpty())
            Out.area = inside;
    }

    // The manager's word where it gives one. Some write zeros first and their
    // real extents later, and some write none: there the frame window shows
    // the decoration. (Where the manager gives extents, its frame window may
    // hold invisible borders beside them.)
    const std::vector<std::uint32_t> extents = cardinals(c, window, "_NET_FRAME_EXTENTS");
    if (extents.size() >= 4 && (extents[0] || extents[1] || extents[2] || extents[3])) {
        Out.decoration = {margin(extents[0]), margin(extents[1]), margin(extents[2]),
                          margin(extents[3])};
        Out.framed = true;
        return true;
    }
    Out.decoration = {};
    const xcb_window_t frame = frameWindow(c, window, rootWindow);
    if (frame == window) {
        Out.framed = !managerRuns(c, rootWindow);
        return true;
    }
    Out.framed = true;
    const Reply<xcb_get_geometry_reply_t> outer(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr), &std::free);
    if (!outer) return true;
    const std::int64_t fx = outer->x, fy = outer->y, fw = outer->width + 2 * outer->border_width,
                       fh = outer->height + 2 * outer->border_width;
    const QRect& in = Out.client;
    Out.decoration = {margin(in.x() - fx), margin(fx + fw - (std::int64_t{in.x()} + in.width())),
                      margin(in.y() - fy), margin(fy + fh - (std::int64_t{in.y()} + in.height()))};
    return true;
}

// The client's bounds as Qt asked for them: its logical geometry in the
// screen's pixels, as Qt maps a top-level window's.
QRect askedClient(const QWindow* Window) {
    const QRect logical = Window->geometry();
    const QScreen* screen = Window->screen();
    const qreal ratio = Window->devicePixelRatio();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    return {(logical.topLeft() - origin) * ratio + origin, logical.size() * ratio};
}

QRect widened(const QRect& Client, const DecorationMargins& M) {
    return Client.adjusted(-M.Left, -M.Top, M.Right, M.Bottom);
}

// Watches the window from its first exposure on; deleted with it.
class FrameHolder final : public QObject, public QAbstractNativeEventFilter {
  public:
    FrameHolder(QWindow* Window, const DecorationMargins& Margins,
                std::function<void(const DecorationMargins&)> Found)
        : QObject(Window),
          window_(Window),
          found_(std::move(Found)),
          used_(Margins),
          asked_(askedClient(Window)) {
        extentsAtom_ = X11Atom(X11Connection(), "_NET_FRAME_EXTENTS");
        Window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        // The window manager has framed and placed the window by its first
        // exposure, so its place and decoration are known for sure; unless
        // the manager was not ready to take it in yet (it maps it unframed,
        // and takes it in later, exposing it again).
        if (Object == window_ && Event->type() == QEvent::Expose && window_->isExposed())
            placeOnce();
        return false;
    }

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
        if (Type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(Message);
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(Message);
            if (property->window == X11Window(window_) && property->atom == extentsAtom_)
                extentsChanged();
        }
        return false;
    }

  private:
    void placeOnce() {
        Seen seen;
        if (!look(window_, seen)) return finish();
        if (!seen.framed) return;
        window_->removeEventFilter(this);
        // Qt rounds a scaled window's bounds its own way: within that, the
        // client is where and as large as it was asked.
        const qreal ratio = window_->devicePixelRatio();
        const int rounding = ratio == 1 ? 0 : static_cast<int>(std::ceil(ratio));
        const auto near = [rounding](int A, int B) { return std::abs(A - B) <= rounding; };
        if (!near(seen.client.width(), asked_.width()) ||
            !near(seen.client.height(), asked_.height())) {
            // The manager gave the window a size of its own (a tiling one):
            // it stands, and the controls keep their places inside.
            used_ = seen.decoration;
            if (found_) found_(used_);
            return finish();
        }
        asked_.setSize(seen.client.size());
        if (near(seen.client.x(), asked_.x()) && near(seen.client.y(), asked_.y()))
            asked_.moveTopLeft(seen.client.topLeft());
        outer_ = widened(asked_, used_);
        const QPoint place = FitInto(outer_.topLeft(), outer_.size(), seen.area, seen.screen);
        outer_.moveTopLeft(place);
        expected_ = previous_ = seen.client;
        correct(seen);
        // From now on only a change of the manager's extents is answered.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    void extentsChanged() {
        Seen seen;
        if (!look(window_, seen)) return finish();
        // Moved or resized since by someone else (the user): theirs stands.
        // (A pixel or two off is the manager still moving it into its frame:
        // fluxbox does so in steps.)
        const auto near = [&seen](const QRect& R) {
            const QPoint off = seen.client.topLeft() - R.topLeft();
            return seen.client.size() == R.size() && std::abs(off.x()) <= 2 &&
                   std::abs(off.y()) <= 2;
        };
        if (!near(expected_) && !near(previous_)) return finish();
        correct(seen);
    }

    // The client sized and placed so that, with the decoration Seen shows,
    // the outer bounds are outer_.
    void correct(const Seen& Seen) {
        const DecorationMargins& m = Seen.decoration;
        const QRect want(outer_.x() + m.Left, outer_.y() + m.Top,
                         std::max(1, outer_.width() - m.Left - m.Right),
                         std::max(1, outer_.height() - m.Top - m.Bottom));
        const bool changed = !(m == used_);
        used_ = m;
        if (changed && found_) found_(used_);
        if (want == Seen.client) return;
        xcb_connection_t* c = X11Connection();
        // Qt asks with the client's place (static gravity): so does this.
        const std::uint32_t values[] = {
            static_cast<std::uint32_t>(want.x()), static_cast<std::uint32_t>(want.y()),
            static_cast<std::uint32_t>(want.width()), static_cast<std::uint32_t>(want.height())};
        std::uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        if (want.size() != Seen.client.size())
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        xcb_configure_window(c, X11Window(window_), mask, values);
        xcb_flush(c);
        previous_ = Seen.client;
        expected_ = want;
    }

    void finish() {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        deleteLater();
    }

    QWindow* window_;
    std::function<void(const DecorationMargins&)> found_;
    DecorationMargins used_;
    QRect asked_, outer_;        // the client and the outer bounds asked, the screen's pixels
    QRect expected_, previous_;  // the client as last asked, and as before that
    xcb_atom_t extentsAtom_ = XCB_ATOM_NONE;
};

}  // namespace

void HoldFrameInPlace(QWindow* Window, const DecorationMargins& Margins,
                      std::function<void(const DecorationMargins&)> Found) {
    if (!X11Window(Window)) return;
    new FrameHolder(Window, Margins, std::move(Found));
}

}  // namespace platform::host
