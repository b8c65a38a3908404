// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// What the tests read of the product's insides (the boxes open and waiting,
// a timer's countdown, the frames painted and drawn past Qt, the frame
// clock's state): friends of the classes, so that the product's headers carry
// no functions only a test calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/application.h"
#include "platform/control.h"
#include "platform/host/refresh/frame_clock.h"
#include "platform/panel.h"
#include "platform/server_frames.h"
#include "platform/subsurface_frames.h"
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
    // How many frames have been sent to the screen for a control's graphic children.
    static std::uint64_t FrameCount(const TWinControl& C) { return C.frames_; }
    // The frames the X server drew for a panel's shape, not Qt.
    static std::uint64_t ServerFrames(const TPanel& P) {
        return P.serverFrames_ ? P.serverFrames_->Frames() : 0;
    }
    // Whether a Wayland compositor shows a panel's shape in a subsurface now.
    static bool SubsurfaceShows(const TPanel& P) {
        return P.subsurfaceFrames_ && P.subsurfaceFrames_->Shown() != nullptr;
    }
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
