// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// What the tests read of the product's insides (the boxes open and waiting,
// a timer's countdown, the frame clock's state): friends of the classes, so
// that the product's headers carry no functions only a test calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/application.h"
#include "platform/host/refresh/frame_clock.h"
#include "platform/timer.h"

namespace platform {

struct TestProbe {
    // How many boxes are open right now (0 or 1) and how many messages wait.
    static int OpenMessageBoxes(const TApplication& A) { return A.openBoxes_; }
    static std::size_t PendingMessages(const TApplication& A) {
        return A.pending_.size() + A.dropped_;
    }
    // Whether a countdown is running, and the time left until its next tick.
    static bool Counting(const TTimer& T) { return T.countdown_ != nullptr; }
    static std::chrono::nanoseconds TimeToNextTick(const TTimer& T) { return T.timeToNextTick(); }
};

namespace host {

struct TestProbe {
    // How deep handlers are nested now.
    static int HandlerDepth(const FrameClock& C) { return C.depth_; }
    // Whether changes wait to be painted.
    static bool FramePending(const FrameClock& C) {
        return C.pending_ != FrameClock::Pending::None;
    }
    // Frames painted so far.
    static std::uint64_t Frames(const FrameClock& C) { return C.frames_; }
};

}  // namespace host

}  // namespace platform
