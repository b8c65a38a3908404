// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Helpers shared by the widget tests: waiting on the event loop, closing the
// message box that a handler's error opens, running out of file descriptors.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// Runs the event loop until Done() holds or Ms milliseconds have passed; whether
// it holds. Unlike QTest::qWaitFor it never sleeps between events, so timers
// keep their own pace while it waits.
template <class Predicate>
bool waitFor(Predicate&& Done, int Ms) {
    QDeadlineTimer deadline(Ms);
    QTimer wake;  // ends the last wait at the deadline
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!Done()) {
        if (deadline.hasExpired()) return Done();
        if (!wake.isActive())
            wake.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for Ms milliseconds.
inline void spin(int Ms) {
    waitFor([] { return false; }, Ms);
}

// Runs the event loop until a witness timer of Ms milliseconds has fired
// Times times: the time in which anything due would have come, with the loop
// really turning. A test that checks that nothing happens waits so.
inline void letTimersRun(int Times, int Ms) {
    QTimer witness;
    witness.setTimerType(Qt::PreciseTimer);
    int fired = 0;
    QObject::connect(&witness, &QTimer::timeout, [&fired] { ++fired; });
    witness.start(Ms);
    waitFor([&fired, Times] { return fired >= Times; }, Times * Ms * 20 + 1000);
}

// Waits (up to 1 s) until the frame clock has no frame to paint and the
// current slot has none yet: what was changed is on the screen, and a change
// now is painted when its handler returns. False if that never came.
bool WaitForFramesDone();

// Closes each message box as it opens and records its text and icon.
class MessageBoxCloser {
  public:
    struct Seen {
        std::string Text;
        QMessageBox::Icon Icon;
        int Buttons;
    };

    MessageBoxCloser() {
        ++alive;
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (onOpen) onOpen(*box);
            seen.push_back(
                {box->text().toStdString(), box->icon(), static_cast<int>(box->buttons().size())});
            box->accept();
        });
        timer_.start();
    }

    ~MessageBoxCloser() { --alive; }
    MessageBoxCloser(const MessageBoxCloser&) = delete;
    MessageBoxCloser& operator=(const MessageBoxCloser&) = delete;

    std::function<void(QMessageBox&)> onOpen;
    std::vector<Seen> seen;
    // How many closers live: while none does, a box is no test's to expect.
    static inline int alive = 0;

  private:
    QTimer timer_;
};

// While no MessageBoxCloser lives, a message box fails the running test at
// once with its text, and is closed so that the test goes on to its end
// instead of waiting for someone to close it.
void FailOnUnexpectedBoxes();

// Takes every free file descriptor below a lowered soft limit, so that the next
// open() in this process fails with EMFILE; gives them back when destroyed.
class DescriptorExhaustion {
  public:
    DescriptorExhaustion();
    ~DescriptorExhaustion();
    DescriptorExhaustion(const DescriptorExhaustion&) = delete;
    DescriptorExhaustion& operator=(const DescriptorExhaustion&) = delete;
    // Frees one descriptor, so that exactly one more can be opened.
    void releaseOne();

  private:
    std::vector<int> held_;
    unsigned long oldSoftLimit_ = 0;
};

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* Widget) { Widget->installEventFilter(this); }
    int paints = 0;
    int widest = 0;  // the widest rectangle a paint asked for

  protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            ++paints;
            widest = std::max(widest, static_cast<QPaintEvent*>(Event)->rect().width());
        }
        return false;
    }
};

}  // namespace test_support
