// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "wayland/wayland_window_close.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtGlobal>
#include <memory>
#include <utility>
#include <vector>

#include "display/display.h"

namespace platform::host {

// Read in Qt 6.4.2 (Debian 12); the releases read after it (6.8) lock both sides.
#define TIVOLAN_QT_FRAME_CALLBACK_RACE \
    (QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0))

#if TIVOLAN_QT_FRAME_CALLBACK_RACE
namespace {

// Bound on the wait: well inside the time a signal gives the program to end.
constexpr int kWaitMs = 500;

// Holds back the windows' update requests until every one has had its own,
// then closes; gone once it has closed.
class FramesDone final : public QObject {
  public:
    FramesDone(std::vector<QPointer<QWindow>> Windows, std::function<void()> Close)
        : windows_(std::move(Windows)), close_(std::move(Close)) {
        for (const QPointer<QWindow>& window : windows_) window->installEventFilter(this);
        QTimer::singleShot(kWaitMs, this, [this] { finish(); });
        for (const QPointer<QWindow>& window : windows_) window->requestUpdate();
    }

  protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        if (Event->type() != QEvent::UpdateRequest || closed_) return false;
        bool all = true;
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            if (windows_[i] == Object) done_[i] = true;
            all = all && (done_[i] || !windows_[i]);
        }
        if (all) finish();
        return true;
    }

  private:
    void finish() {
        if (closed_) return;
        closed_ = true;
        for (const QPointer<QWindow>& window : windows_)
            if (window) window->removeEventFilter(this);
        deleteLater();
        if (std::function<void()> close = std::exchange(close_, {})) close();
    }

    std::vector<QPointer<QWindow>> windows_;
    std::vector<bool> done_ = std::vector<bool>(windows_.size(), false);
    std::function<void()> close_;
    bool closed_ = false;
};

}  // namespace
#endif

void CloseWhenQtFramesDone(std::function<void()> Close) {
#if TIVOLAN_QT_FRAME_CALLBACK_RACE
    if (OnWayland()) {
        std::vector<QPointer<QWindow>> windows;
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->handle() && window->isVisible()) windows.emplace_back(window);
        if (!windows.empty()) {
            new FramesDone(std::move(windows), std::move(Close));
            return;
        }
    }
#endif
    Close();
}

}  // namespace platform::host
