// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "refresh/fd_watch.h"

#include <glib.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>
#include <QThread>

namespace platform::host {

// What both kinds share: the callback, kept alive while it runs, and the rule
// that it never runs inside itself.
class FdWatch::Impl {
  public:
    explicit Impl(std::function<void()> OnReadable)
        : onReadable_(std::make_shared<std::function<void()>>(std::move(OnReadable))) {}
    virtual ~Impl() {
        if (destroyed_) *destroyed_ = true;
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The descriptor is readable. The watch may be gone when this returns.
    void Run() {
        if (running()) {
            // Ready again while the callback runs a nested event loop: out
            // of the poll until it returns.
            poll(false);
            deferred_ = true;
            return;
        }
        bool destroyed = false;
        destroyed_ = &destroyed;
        const auto onReadable = onReadable_;
        try {
            (*onReadable)();
        } catch (...) {
            // Nothing may be thrown through the event loop (GLib's is C).
            qWarning("a descriptor watch's callback threw; dropped");
        }
        if (destroyed) return;
        destroyed_ = nullptr;
        if (deferred_) {
            deferred_ = false;
            poll(true);
        }
    }

  protected:
    virtual void poll(bool Polled) = 0;
    bool running() const { return destroyed_ != nullptr; }

  private:
    std::shared_ptr<std::function<void()>> onReadable_;
    bool deferred_ = false;
    // Set while the callback runs: where to tell that the watch is gone.
    bool* destroyed_ = nullptr;
};

namespace {

// A GLib source with one descriptor. It has no prepare or check of its own:
// GLib dispatches a source whose descriptor polled ready.
struct WatchSource {
    GSource base;
    gpointer tag;
    FdWatch::Impl* watch;  // null once the watch is gone
};

gboolean dispatchWatch(GSource* Source, GSourceFunc, gpointer) {
    if (FdWatch::Impl* watch = reinterpret_cast<WatchSource*>(Source)->watch) watch->Run();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs watchFuncs = {nullptr, nullptr, dispatchWatch, nullptr, nullptr, nullptr};

class GLibWatch final : public FdWatch::Impl {
  public:
    GLibWatch(int Fd, std::function<void()> OnReadable)
        : Impl(std::move(OnReadable)), source_(g_source_new(&watchFuncs, sizeof(WatchSource))) {
        auto* source = reinterpret_cast<WatchSource*>(source_);
        source->watch = this;
        source->tag = g_source_add_unix_fd(source_, Fd, G_IO_IN);
        g_source_set_priority(source_, G_PRIORITY_DEFAULT);
        // Recursion is the watch's own affair. A source GLib keeps from
        // recursing leaves the poll and comes back around every dispatch, and
        // each time GLib wakes its loop once more: two more system calls and
        // an empty iteration per wake-up.
        g_source_set_can_recurse(source_, TRUE);
        // Qt's loop in the GUI thread iterates the default context.
        g_source_attach(source_, g_main_context_default());
    }
    ~GLibWatch() override {
        // GLib may hold the source a while longer, if it is dispatching it.
        reinterpret_cast<WatchSource*>(source_)->watch = nullptr;
        g_source_destroy(source_);
        g_source_unref(source_);
    }
    GLibWatch(const GLibWatch&) = delete;
    GLibWatch& operator=(const GLibWatch&) = delete;

  protected:
    void poll(bool Polled) override {
        g_source_modify_unix_fd(source_, reinterpret_cast<WatchSource*>(source_)->tag,
                                Polled ? G_IO_IN : GIOCondition{});
    }

  private:
    GSource* source_;
};

class NotifierWatch final : public FdWatch::Impl {
  public:
    NotifierWatch(int Fd, std::function<void()> OnReadable)
        : Impl(std::move(OnReadable)), notifier_(new QSocketNotifier(Fd, QSocketNotifier::Read)) {
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { Run(); });
    }
    ~NotifierWatch() override {
        notifier_->setEnabled(false);
        // Destroyed from its own callback, the notifier is the sender of the
        // signal being handled.
        if (running())
            notifier_->deleteLater();
        else
            delete notifier_;
    }
    NotifierWatch(const NotifierWatch&) = delete;
    NotifierWatch& operator=(const NotifierWatch&) = delete;

  protected:
    void poll(bool Polled) override { notifier_->setEnabled(Polled); }

  private:
    QSocketNotifier* notifier_;
};

}  // namespace

bool FdWatch::OnGLib() {
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) return false;
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

FdWatch::FdWatch(int Fd, std::function<void()> OnReadable) {
    if (OnGLib())
        impl_ = std::make_unique<GLibWatch>(Fd, std::move(OnReadable));
    else
        impl_ = std::make_unique<NotifierWatch>(Fd, std::move(OnReadable));
}

FdWatch::~FdWatch() = default;

}  // namespace platform::host
