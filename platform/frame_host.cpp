// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The program's frame clock on Qt: refresh slots from the X server's Present
// vblank events where it offers them, else from the screen's refresh rate, else
// 60 Hz, and a precise timer on a timerfd opened once, when the clock is made.
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/frame_clock.h"

namespace platform {

namespace {

// QT_LOGGING_RULES=tivolan.frames.debug=true tells where the slots come from.
Q_LOGGING_CATEGORY(lcFrames, "tivolan.frames", QtWarningMsg)

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// While frames are painted, the vblank grid is read again this often.
constexpr std::int64_t kPresentRefreshNs = 500'000'000;

// Vblank times from the Present extension on Qt's own xcb connection: one
// notification is asked for at a time, and only while frames are painted.
class PresentSource final : public QAbstractNativeEventFilter {
  public:
    static std::unique_ptr<PresentSource> Open() {
        auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) return nullptr;
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection, &xcb_present_id);
        if (!extension || !extension->present) return nullptr;
        xcb_present_query_version_reply_t* version = xcb_present_query_version_reply(
            connection,
            xcb_present_query_version(connection, XCB_PRESENT_MAJOR_VERSION,
                                      XCB_PRESENT_MINOR_VERSION),
            nullptr);
        if (!version) return nullptr;
        std::free(version);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (!screen) return nullptr;
        return std::unique_ptr<PresentSource>(
            new PresentSource(connection, extension->major_opcode, screen->root));
    }

    ~PresentSource() override {
        xcb_present_select_input(connection_, eventId_, root_, XCB_PRESENT_EVENT_MASK_NO_EVENT);
        xcb_flush(connection_);
    }

    // The vblank grid, once one notification has come.
    std::optional<TSlotGrid> Grid() const { return vblanks_.Grid(); }

    // A frame was painted: asks for the next vblank if the grid is unknown or
    // old. An answer that never came (the request lost with a screen that went
    // away, say) is asked for again after as long.
    void FramePainted(std::int64_t TimeNs) {
        if (waiting_ && TimeNs - askedAtNs_ < kPresentRefreshNs) return;
        if (!waiting_ && vblanks_.Grid() && TimeNs - readAtNs_ < kPresentRefreshNs) return;
        waiting_ = true;
        askedAtNs_ = TimeNs;
        // The next vblank after the current one (divisor 1, any remainder).
        xcb_present_notify_msc(connection_, root_, ++serial_, 0, 1, 0);
        xcb_flush(connection_);
    }

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
        if (Type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(Message);
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
        const auto* generic = static_cast<const xcb_ge_generic_event_t*>(Message);
        if (generic->extension != opcode_ || generic->event_type != XCB_PRESENT_COMPLETE_NOTIFY)
            return false;
        const auto* complete = static_cast<const xcb_present_complete_notify_event_t*>(Message);
        if (complete->event != eventId_) return false;
        if (complete->kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC)
            vblank(complete->ust, complete->msc);
        return true;
    }

  private:
    PresentSource(xcb_connection_t* Connection, std::uint8_t Opcode, xcb_window_t Root)
        : connection_(Connection),
          opcode_(Opcode),
          root_(Root),
          eventId_(xcb_generate_id(Connection)) {
        xcb_present_select_input(connection_, eventId_, root_,
                                 XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
        xcb_flush(connection_);
        qGuiApp->installNativeEventFilter(this);
    }

    // A vblank at Ust (µs of CLOCK_MONOTONIC) numbered Msc: the slots start there.
    void vblank(std::uint64_t Ust, std::uint64_t Msc) {
        waiting_ = false;
        const bool first = !vblanks_.Grid();
        vblanks_.Add(static_cast<std::int64_t>(Ust) * 1000, Msc);
        if (first) qCDebug(lcFrames, "first Present vblank: msc %llu", qulonglong{Msc});
        readAtNs_ = monotonicNs();
    }

    xcb_connection_t* connection_;
    std::uint8_t opcode_;
    xcb_window_t root_;
    std::uint32_t eventId_;
    std::uint32_t serial_ = 0;
    bool waiting_ = false;
    TVblankGrid vblanks_;
    std::int64_t readAtNs_ = 0;
    std::int64_t askedAtNs_ = 0;
};

// One refresh period of the primary screen, 60 Hz where it does not say.
std::int64_t screenPeriodNs() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    const auto period = static_cast<std::int64_t>(1e9 / rate);
    return period >= TVblankGrid::kMinPeriodNs && period <= TVblankGrid::kMaxPeriodNs
               ? period
               : k60HzPeriodNs;
}

class ScreenFrameHost final : public QObject, public TFrameHost {
  public:
    ScreenFrameHost() {
        // Opened now, so that no descriptor is needed while the program runs.
        timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timerFd_ >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
                std::uint64_t expirations = 0;
                if (::read(timerFd_, &expirations, sizeof expirations) > 0) fire();
            });
        } else {
            // Without a timerfd, Qt's timer: to the millisecond, rounded up.
            fallbackTimer_ = std::make_unique<QTimer>();
            fallbackTimer_->setSingleShot(true);
            fallbackTimer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(fallbackTimer_.get(), &QTimer::timeout, this, [this] { fire(); });
        }
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("xcb")) present_ = PresentSource::Open();
        // A Wayland compositor tells by frame callbacks when it takes the next
        // frame; Qt delivers them as update requests.
        paced_ = platform.startsWith(QLatin1String("wayland"));
        periodNs_ = screenPeriodNs();
        qCDebug(lcFrames, "refresh slots from %s, period %.3f ms",
                paced_ ? "the compositor's frame callbacks"
                       : (present_ ? "Present vblank events" : "the screen's refresh rate"),
                static_cast<double>(periodNs_) / 1e6);
    }

    ~ScreenFrameHost() override {
        notifier_.reset();
        if (timerFd_ >= 0) ::close(timerFd_);
    }

    void Attach(FrameClock* Clock) { clock_ = Clock; }

    std::int64_t NowNs() override { return monotonicNs(); }

    TSlotGrid Slots() override {
        if (present_) {
            if (const auto grid = present_->Grid()) return *grid;
        }
        return TSlotGrid{0, periodNs_};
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
        // Read once a frame, not on every move: the screen may change its mode.
        periodNs_ = screenPeriodNs();
        if (present_) present_->FramePainted(TimeNs);
    }

    bool PacesSlots() const override { return paced_; }

    void WatchSlotEnd() override {
        watching_ = true;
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
        // store and commit a second buffer in the slot; the widgets' own
        // updates come to them as events of their own.
        return true;
    }

  private:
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
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> fallbackTimer_;
    std::unique_ptr<PresentSource> present_;
    std::int64_t periodNs_ = k60HzPeriodNs;
    bool armed_ = false;
    bool paced_ = false;
    bool watching_ = false;  // for the end of the slot of the last frame
    std::vector<QPointer<QWindow>> watched_;
};

FrameClock* programClock = nullptr;

void destroyProgramClock() {
    delete programClock;
    programClock = nullptr;
}

}  // namespace

FrameClock* FrameClock::Program() {
    if (programClock || !qGuiApp) return programClock;
    auto host = std::make_unique<ScreenFrameHost>();
    ScreenFrameHost* raw = host.get();
    programClock = new FrameClock(std::move(host));
    raw->Attach(programClock);
    // Its timer and event filter go before Qt's event dispatcher does.
    qAddPostRoutine(destroyProgramClock);
    return programClock;
}

FrameClock* FrameClock::Running() { return programClock; }

}  // namespace platform
