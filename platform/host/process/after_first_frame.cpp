// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Work that waits until the program's first frame is on the screen.
#include "process/after_first_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <utility>

namespace platform::host {

namespace {

class FirstExposeWatch final : public QObject {
  public:
    explicit FirstExposeWatch(std::function<void()> Work)
        : QObject(qGuiApp),  // goes with the application if no window ever shows
          work_(std::move(Work)) {
        qGuiApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && Object->isWindowType() &&
            static_cast<QWindow*>(Object)->isExposed()) {
            qGuiApp->removeEventFilter(this);
            // Queued: the exposure paints the first frame before it comes.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const auto work = std::exchange(work_, {});
                    deleteLater();
                    try {
                        if (work) work();
                    } catch (...) {
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    std::function<void()> work_;
};

}  // namespace

void AfterFirstFrame(std::function<void()> Work) { new FirstExposeWatch(std::move(Work)); }

}  // namespace platform::host
