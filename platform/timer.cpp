// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The timer's countdown: one timerfd and the watch on it.
// Each start takes a fresh descriptor, so a process out of descriptors gets the
// error at the start that could not be served, and the next start may succeed.
// A start that would leave the windows too few descriptors to be drawn fails too.
#include "platform/timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/exceptions.h"
#include "platform/host/process/descriptor_reserve.h"
#include "platform/host/refresh/fd_watch.h"
#include "platform/invoke.h"

namespace platform {

namespace {

// A start that cannot be served: Fd, if one was had, goes back first.
[[noreturn]] void notEnoughTimers(int Fd) {
    if (Fd >= 0) ::close(Fd);
    throw EOutOfResources("Not enough timers available");
}

timespec toTimespec(std::uint32_t milliseconds) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(milliseconds / 1000);
    t.tv_nsec = static_cast<long>(milliseconds % 1000) * 1'000'000L;
    return t;
}

}  // namespace

class TTimer::Countdown {
  public:
    Countdown(int Fd, TTimer* Timer) : fd(Fd) {
        watch.emplace(Fd, [this, Timer] {
            // Reading resets the count of expirations: however many passed,
            // one tick.
            std::uint64_t expirations = 0;
            if (::read(fd, &expirations, sizeof expirations) != sizeof expirations) return;
            Timer->tick();
        });
    }
    ~Countdown() {
        // Unwatched before it is closed. The handler of its own tick may be
        // what destroys it.
        watch.reset();
        ::close(fd);
        host::descriptors::Compact();
    }
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

    int fd;
    // A tick never runs inside another: one that comes due while the handler
    // runs a nested event loop (a message box) waits, unread, until it returns.
    std::optional<host::FdWatch> watch;
};

TTimer::TTimer(TComponent* Owner) : TComponent(Owner) {}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool Value) {
    if (Value == enabled_) return;
    enabled_ = Value;
    update();
}

void TTimer::SetInterval(std::uint32_t Value) {
    if (Value == interval_) return;
    interval_ = Value;
    update();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    onTimer_ = std::move(Value);
    update();
}

std::chrono::nanoseconds TTimer::TimeToNextTick() const {
    if (!countdown_) return std::chrono::nanoseconds::max();
    itimerspec current{};
    if (::timerfd_gettime(countdown_->fd, &current) != 0) return std::chrono::nanoseconds::max();
    return std::chrono::seconds(current.it_value.tv_sec) +
           std::chrono::nanoseconds(current.it_value.tv_nsec);
}

void TTimer::update() {
    countdown_.reset();
    if (!enabled_ || interval_ == 0 || !onTimer_) return;

    const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0 || !host::descriptors::AreFree(host::descriptors::kForWindows)) notEnoughTimers(fd);
    itimerspec period{};
    period.it_value = toTimespec(interval_);
    period.it_interval = period.it_value;
    if (::timerfd_settime(fd, 0, &period, nullptr) != 0) notEnoughTimers(fd);
    countdown_ = std::make_unique<Countdown>(fd, this);
}

void TTimer::tick() { Invoke(onTimer_, this); }

}  // namespace platform
