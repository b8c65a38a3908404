// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A timer that calls OnTimer every Interval milliseconds while it is Enabled.
// Backed by a Linux timerfd: ticks are due at start + n x Interval, any unsigned
// 32-bit interval is served, and a tick that comes due while the program is
// busy is delivered once, late, never as a burst.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/component.h"

namespace platform {

class TTimer : public TComponent {
  public:
    explicit TTimer(TComponent* Owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    std::uint32_t Interval() const { return interval_; }
    const TNotifyEvent& OnTimer() const { return onTimer_; }

    // Setting Enabled or Interval to the value it already has does nothing;
    // any other value, and any handler (handlers cannot be compared), stops
    // the countdown and, if the timer is enabled with a non-zero interval and
    // a handler, starts a fresh one of the whole interval. When no timer can
    // be had the value stays recorded and EOutOfResources is raised.
    void SetEnabled(bool Value);
    void SetInterval(std::uint32_t Value);
    void SetOnTimer(TNotifyEvent Value);

  private:
    friend struct TestProbe;
    class Countdown;
    // The time left until the next tick; the longest there is when none comes.
    std::chrono::nanoseconds timeToNextTick() const;
    void update();
    void tick();

    bool enabled_ = true;
    std::uint32_t interval_ = 1000;
    TNotifyEvent onTimer_;
    std::unique_ptr<Countdown> countdown_;
};

}  // namespace platform
