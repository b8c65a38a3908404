// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "x11/x11_selection.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "display/display.h"

namespace platform::host {

namespace {

Q_LOGGING_CATEGORY(lcSelection, "tivolan.clipboard", QtWarningMsg)

// How long an owner is waited for: Qt's own wait for one (its xcb clipboard's
// timeout, 5 s from Qt 6.4 to 6.8).
constexpr int kAnswerMs = 5000;

bool ownedHere(QClipboard::Mode Mode) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return Mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

const char* nameOf(QClipboard::Mode Mode) {
    return Mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
}

// The question to each selection's owner, asked on Qt's connection from a
// window of its own, its answer watched among Qt's events. Lives as long as
// the application; the server frees the window with the connection.
class Selections final : public QObject, public QAbstractNativeEventFilter {
  public:
    static Selections* instance() {
        static QPointer<Selections> the;
        if (!the && qGuiApp) the = new Selections;
        return the;
    }

    xcb_window_t ownerOf(QClipboard::Mode Mode) {
        xcb_connection_t* c = X11Connection();
        if (!c) return XCB_NONE;
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, side(Mode).selection), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t{XCB_NONE};
        std::free(reply);
        return owner;
    }

    X11SelectionOwner state(QClipboard::Mode Mode) {
        const xcb_window_t owner = ownerOf(Mode);
        if (owner == XCB_NONE) return X11SelectionOwner::None;
        return owner == side(Mode).silent ? X11SelectionOwner::Silent : X11SelectionOwner::Other;
    }

    void read(QClipboard::Mode Mode, QObject* Context, std::function<void(const QString&)> Done) {
        Side& s = side(Mode);
        s.waiting.push_back({Context, std::move(Done)});
        if (s.asked != XCB_NONE) return;  // the question out already answers this one too
        const xcb_window_t owner = ownerOf(Mode);
        if (owner == XCB_NONE) return deliver(s, {});
        if (owner == s.silent) {
            qCDebug(lcSelection, "%s: not asked: its owner 0x%x left the last question unanswered",
                    nameOf(Mode), owner);
            return deliver(s, {});
        }
        ask(s, owner);
    }

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
        if (Type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(Message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
        const auto* notify = static_cast<const xcb_selection_notify_event_t*>(Message);
        if (window_ == XCB_NONE || notify->requestor != window_) return false;
        for (Side& s : sides_) {
            if (notify->selection != s.selection) continue;
            // The list itself is not needed: Qt asks for it again, at once now.
            if (notify->property != XCB_NONE)
                xcb_delete_property(X11Connection(), window_, notify->property);
            if (s.asked == XCB_NONE) {
                // An answer after the wait: that owner answers again.
                s.silent = XCB_NONE;
            } else if (notify->property == XCB_NONE) {
                qCDebug(lcSelection, "%s: its owner offers nothing", nameOf(s.mode));
                finish(s, {});
            } else {
                qCDebug(lcSelection, "%s: its owner answered", nameOf(s.mode));
                readThroughQt(s);
            }
        }
        return true;
    }

  private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(const QString&)> done;
    };
    struct Side {
        QClipboard::Mode mode;
        xcb_atom_t selection = XCB_NONE, property = XCB_NONE;
        xcb_window_t asked = XCB_NONE;   // the owner asked now
        xcb_window_t silent = XCB_NONE;  // the owner that left its question unanswered
        QTimer timeout;
        std::vector<Waiter> waiting;
    };

    Selections() : QObject(qGuiApp) {
        xcb_connection_t* c = X11Connection();
        const std::vector<std::uint32_t> atoms = X11Atoms(
            c, {"CLIPBOARD", "TARGETS", "_TIVOLAN_CLIPBOARD_TARGETS", "_TIVOLAN_PRIMARY_TARGETS"});
        targets_ = atoms[1];
        sides_[0].mode = QClipboard::Clipboard;
        sides_[0].selection = atoms[0];
        sides_[0].property = atoms[2];
        sides_[1].mode = QClipboard::Selection;
        sides_[1].selection = XCB_ATOM_PRIMARY;
        sides_[1].property = atoms[3];
        for (Side& s : sides_) {
            s.timeout.setSingleShot(true);
            QObject::connect(&s.timeout, &QTimer::timeout, this, [this, &s] { timedOut(s); });
        }
        // Qt follows each selection's owner (XFixes): a new owner is asked anew.
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
                         [this](QClipboard::Mode Mode) {
                             if (Mode == QClipboard::Clipboard || Mode == QClipboard::Selection)
                                 changedHands(side(Mode));
                         });
        qGuiApp->installNativeEventFilter(this);
    }

    Side& side(QClipboard::Mode Mode) { return sides_[Mode == QClipboard::Selection ? 1 : 0]; }

    void ask(Side& S, xcb_window_t Owner) {
        xcb_connection_t* c = X11Connection();
        if (!c) return finish(S, {});
        if (window_ == XCB_NONE) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            window_ = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        }
        xcb_convert_selection(c, window_, S.selection, targets_, S.property, XCB_CURRENT_TIME);
        xcb_flush(c);
        S.asked = Owner;
        S.timeout.start(kAnswerMs);
        qCDebug(lcSelection, "%s: asked its owner 0x%x for its formats", nameOf(S.mode), Owner);
    }

    void timedOut(Side& S) {
        if (S.asked == XCB_NONE) return;
        qCDebug(lcSelection,
                "%s: its owner 0x%x did not answer within %d ms; not asked again until the "
                "selection changes hands",
                nameOf(S.mode), S.asked, kAnswerMs);
        S.silent = S.asked;
        finish(S, {});
    }

    void changedHands(Side& S) {
        S.silent = XCB_NONE;
        if (S.asked == XCB_NONE) return;
        // The question went to the owner before; the new one is asked, or,
        // where this program holds the selection now, Qt answers at once.
        if (ownedHere(S.mode)) return readThroughQt(S);
        const xcb_window_t owner = ownerOf(S.mode);
        if (owner == XCB_NONE) return finish(S, {});
        ask(S, owner);
    }

    // The owner has answered: Qt reads the text. An owner that answers the
    // question and then lets Qt's read run out is as silent as one that
    // answers nothing.
    void readThroughQt(Side& S) {
        const xcb_window_t owner = S.asked;
        S.asked = XCB_NONE;
        S.timeout.stop();
        QElapsedTimer took;
        took.start();
        const QString text = QGuiApplication::clipboard()->text(S.mode);
        if (text.isEmpty() && took.elapsed() >= kAnswerMs) {
            qCDebug(lcSelection, "%s: its owner 0x%x answered, then left Qt's read unanswered",
                    nameOf(S.mode), owner);
            S.silent = owner;
        }
        deliver(S, text);
    }

    void finish(Side& S, const QString& Text) {
        S.asked = XCB_NONE;
        S.timeout.stop();
        deliver(S, Text);
    }

    // Each waiter gets the text from the event loop, once it is back there.
    void deliver(Side& S, const QString& Text) {
        std::vector<Waiter> waiting = std::exchange(S.waiting, {});
        for (Waiter& w : waiting) {
            if (!w.context) continue;
            QTimer::singleShot(0, w.context.data(),
                               [done = std::move(w.done), Text] { done(Text); });
        }
    }

    std::array<Side, 2> sides_;
    xcb_atom_t targets_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
};

}  // namespace

X11SelectionOwner X11SelectionState(QClipboard::Mode Mode) {
    if (!OnX11() || ownedHere(Mode)) return X11SelectionOwner::Other;
    Selections* s = Selections::instance();
    return s ? s->state(Mode) : X11SelectionOwner::Other;
}

void ReadX11Selection(QClipboard::Mode Mode, QObject* Context,
                      std::function<void(const QString&)> Done) {
    Selections* s = OnX11() ? Selections::instance() : nullptr;
    if (!s) {
        const QString text = QGuiApplication::clipboard()->text(Mode);
        QTimer::singleShot(0, Context, [Done = std::move(Done), text] { Done(text); });
        return;
    }
    s->read(Mode, Context, std::move(Done));
}

}  // namespace platform::host
