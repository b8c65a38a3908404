// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "refresh/screen_frame_host.h"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "display/display.h"
#include "refresh/fd_watch.h"
#include "refresh/present_vblanks.h"
#include "wayland/wayland_sprite.h"

namespace platform::host {

namespace {

// One refresh period of the primary screen as Qt reports it; 60 Hz where it
// does not say or says what no screen does.
std::int64_t ScreenPeriodNs() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    const auto period = static_cast<std::int64_t>(1e9 / rate);
    return period >= VblankGrid::kMinPeriodNs && period <= VblankGrid::kMaxPeriodNs ? period
                                                                                    : k60HzPeriodNs;
}

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

class ScreenFrameHost final : public QObject, public FrameHost {
  public:
    ScreenFrameHost() {
        timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timerFd_ >= 0) {
            watch_ = std::make_unique<FdWatch>(timerFd_, [this] {
                std::uint64_t expirations = 0;
                if (::read(timerFd_, &expirations, sizeof expirations) > 0) fire();
            });
        }
        // Present is opened at the first frame: its round trips then fall
        // while the window waits for the window manager, not in the way of
        // the request for the window's frame. Its extension is asked for now.
        presentToOpen_ = OnX11() && PresentVblanks::Prefetch();
        // A Wayland compositor tells by frame callbacks when it takes the next
        // frame; Qt delivers them as update requests.
        paced_ = OnWayland();
        // The period is read again when the screen or its mode changes, not
        // on every frame.
        periodNs_ = ScreenPeriodNs();
        QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this,
                         [this](QScreen* Screen) { followScreen(Screen); });
        followScreen(QGuiApplication::primaryScreen());
        if (!presentToOpen_) saySource();
    }

    ~ScreenFrameHost() override {
        watch_.reset();
        if (timerFd_ >= 0) ::close(timerFd_);
    }

    void Attach(FrameClock* Clock) { clock_ = Clock; }

    std::int64_t NowNs() override { return monotonicNs(); }

    SlotGrid Slots() override {
        if (PresentVblanks* present = openedPresent()) {
            if (const auto grid = present->Grid()) return *grid;
        }
        return SlotGrid{0, periodNs_};
    }

    void StartTimer(std::int64_t AtNs) override {
        armed_ = true;
        if (timerFd_ >= 0) {
            itimerspec at{};
            at.it_value.tv_sec = AtNs / 1'000'000'000;
            at.it_value.tv_nsec = AtNs % 1'000'000'000;
            if (at.it_value.tv_sec <= 0 && at.it_value.tv_nsec <= 0) at.it_value.tv_nsec = 1;
            if (timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &at, nullptr) == 0) return;
        }
        // Without a timerfd, Qt's timer: to the millisecond, rounded up.
        if (!fallbackTimer_) {
            fallbackTimer_ = std::make_unique<QTimer>();
            fallbackTimer_->setSingleShot(true);
            fallbackTimer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(fallbackTimer_.get(), &QTimer::timeout, this, [this] { fire(); });
        }
        const std::int64_t waitNs = std::max<std::int64_t>(AtNs - monotonicNs(), 0);
        fallbackTimer_->start(static_cast<int>((waitNs + 999'999) / 1'000'000));
    }

    void PostFrame() override {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (clock_) clock_->PostedFrame();
            },
            Qt::QueuedConnection);
    }

    void FramePainted(std::int64_t TimeNs) override {
        if (PresentVblanks* present = openedPresent()) present->FramePainted(TimeNs);
    }

    bool PacesSlots() const override { return paced_; }

    void WatchSlotEnd() override {
        watching_ = true;
        // A frame the compositor drew by a subsurface ends with that
        // subsurface's frame callback: Qt committed nothing to ask one for.
        if (WhenSpriteFrameDone([this] { slotEnded(); })) return;
        bool shown = false;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!window->isExposed()) continue;
            if (std::find(watched_.begin(), watched_.end(), window) == watched_.end()) {
                window->installEventFilter(this);
                watched_.emplace_back(window);
            }
            window->requestUpdate();
            shown = true;
        }
        if (!shown) {
            // No window on the screen: no callback will come.
            QMetaObject::invokeMethod(
                this, [this] { slotEnded(); }, Qt::QueuedConnection);
        }
    }

  protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() != QEvent::UpdateRequest || !watching_) return false;
        slotEnded();
        // The request was ours. Passed on, the window would sync its backing
        // store and commit a second buffer in the slot (Qt 6.4 and 6.8: a
        // widget's window flushes at every UpdateRequest); the widgets' own
        // updates come to them as events of their own.
        return true;
    }

  private:
    PresentVblanks* openedPresent() {
        if (presentToOpen_) {
            presentToOpen_ = false;
            present_ = PresentVblanks::Open();
            saySource();
        }
        return present_.get();
    }

    void saySource() const {
        qCDebug(lcFrames, "refresh slots from %s, period %.3f ms",
                paced_ ? "the compositor's frame callbacks"
                       : (present_ ? "Present vblank events" : "the screen's refresh rate"),
                static_cast<double>(periodNs_) / 1e6);
    }

    void followScreen(QScreen* Screen) {
        QObject::disconnect(rateChanged_);
        if (Screen)
            rateChanged_ = QObject::connect(Screen, &QScreen::refreshRateChanged, this,
                                            [this] { periodNs_ = ScreenPeriodNs(); });
        periodNs_ = ScreenPeriodNs();
    }

    void slotEnded() {
        if (!watching_) return;
        watching_ = false;
        if (clock_) clock_->SlotEnded();
    }

    void fire() {
        if (!armed_) return;
        armed_ = false;
        if (clock_) clock_->TimerFired();
    }

    FrameClock* clock_ = nullptr;
    int timerFd_ = -1;
    std::unique_ptr<FdWatch> watch_;
    std::unique_ptr<QTimer> fallbackTimer_;
    std::unique_ptr<PresentVblanks> present_;
    bool presentToOpen_ = false;
    std::int64_t periodNs_ = k60HzPeriodNs;
    QMetaObject::Connection rateChanged_;
    bool armed_ = false;
    bool paced_ = false;
    bool watching_ = false;  // for the end of the slot of the last frame
    std::vector<QPointer<QWindow>> watched_;
};

}  // namespace

std::unique_ptr<FrameClock> MakeScreenFrameClock() {
    auto host = std::make_unique<ScreenFrameHost>();
    ScreenFrameHost* raw = host.get();
    auto clock = std::make_unique<FrameClock>(std::move(host));
    raw->Attach(clock.get());
    return clock;
}

}  // namespace platform::host
