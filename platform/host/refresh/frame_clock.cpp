// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// When a frame is painted: the rule of one frame per refresh slot, independent of
// where the slots come from (the host) and of what is painted (the clients).
#include "refresh/frame_clock.h"

#include <algorithm>
#include <utility>

namespace platform::host {

std::int64_t SlotGrid::SlotOf(std::int64_t TimeNs) const {
    const std::int64_t offset = TimeNs - PhaseNs;
    // Rounds toward minus infinity, so times before the phase fall in slot -1 and below.
    return offset >= 0 ? offset / PeriodNs : -((-offset + PeriodNs - 1) / PeriodNs);
}

void VblankGrid::Add(std::int64_t TimeNs, std::uint64_t Vblank) {
    const auto restart = [&](std::int64_t PeriodNs) {
        any_ = true;
        firstNs_ = anchorNs_ = lastNs_ = TimeNs;
        first_ = anchor_ = last_ = Vblank;
        periodNs_ = PeriodNs;
        strikes_ = 0;
    };
    if (!any_ || Vblank <= last_ || Vblank - last_ > 1'000'000) {
        // The first report, or the count went back or leapt: start afresh.
        restart(periodNs_);
        return;
    }
    const auto recent = (TimeNs - lastNs_) / static_cast<std::int64_t>(Vblank - last_);
    if (recent < kMinPeriodNs || recent > kMaxPeriodNs) return;
    const std::int64_t predicted =
        anchorNs_ + static_cast<std::int64_t>(Vblank - anchor_) * periodNs_;
    const std::int64_t residual = TimeNs - predicted;
    if (4 * residual > periodNs_ || -4 * residual > periodNs_) {
        // A late report, unless three come in a row: then the screen has a
        // new phase or rate, and the long span no longer holds.
        // A period within a tenth of the known one is the known one, read over
        // a span that straddles the change of phase.
        const bool sameRate = recent * 10 > periodNs_ * 9 && recent * 10 < periodNs_ * 11;
        if (++strikes_ == 3) restart(sameRate ? periodNs_ : recent);
        return;
    }
    strikes_ = 0;
    lastNs_ = TimeNs;
    last_ = Vblank;
    const auto overall = (TimeNs - firstNs_) / static_cast<std::int64_t>(Vblank - first_);
    if (overall >= kMinPeriodNs && overall <= kMaxPeriodNs) periodNs_ = overall;
    // Small deviations are jitter: the phase moves an eighth of their size.
    anchorNs_ = anchorNs_ + static_cast<std::int64_t>(Vblank - anchor_) * periodNs_ + residual / 8;
    anchor_ = Vblank;
}

std::optional<SlotGrid> VblankGrid::Grid() const {
    if (!any_) return std::nullopt;
    return SlotGrid{anchorNs_, periodNs_};
}

bool VblankAsking::FramePainted(std::int64_t TimeNs, std::int64_t PeriodNs, bool HaveGrid) {
    const std::int64_t gap = TimeNs - lastFrameNs_;
    const bool close = framed_ && gap <= PeriodNs + PeriodNs / 10;
    framed_ = true;
    lastFrameNs_ = TimeNs;
    if (waiting_) {
        if (TimeNs - askedAtNs_ < kRefreshNs) return false;
        why_ = "unanswered";
    } else if (HaveGrid && (!close || TimeNs - readAtNs_ < kRefreshNs)) {
        return false;
    } else {
        why_ = HaveGrid ? "close" : "no slots yet";
        gapNs_ = gap;
    }
    waiting_ = true;
    askedAtNs_ = TimeNs;
    return true;
}

void VblankAsking::Answered(std::int64_t TimeNs) {
    waiting_ = false;
    readAtNs_ = TimeNs;
}

FrameClock::FrameClock(std::unique_ptr<FrameHost> Host) : host_(std::move(Host)) {}

FrameClock::~FrameClock() = default;

bool FrameClock::SlotHasFrame() const {
    return host_->PacesSlots() ? slotFramed_ : framed_ && host_->NowNs() < frameSlotEndNs_;
}

void FrameClock::Changed(FrameClient* Client) {
    if (std::find(dirty_.begin(), dirty_.end(), Client) == dirty_.end()) dirty_.push_back(Client);
    if (pending_ != Pending::None) return;
    const bool paced = host_->PacesSlots();
    if (SlotHasFrame()) {
        // This slot has its frame: the change waits for the next slot's start.
        pending_ = Pending::Timer;
        if (!paced) host_->StartTimer(frameSlotEndNs_);
    } else if (depth_ > 0) {
        pending_ = Pending::OnReturn;
    } else {
        pending_ = Pending::Posted;
        host_->PostFrame();
    }
}

void FrameClock::Forget(FrameClient* Client) {
    std::erase(dirty_, Client);
    std::replace(painting_.begin(), painting_.end(), Client, static_cast<FrameClient*>(nullptr));
}

FrameClock::HandlerRun::HandlerRun(FrameClock* Clock) : clock_(Clock) {
    if (clock_) ++clock_->depth_;
}

FrameClock::HandlerRun::~HandlerRun() {
    if (clock_ && --clock_->depth_ == 0) clock_->handlerReturned();
}

void FrameClock::handlerReturned() {
    if (pending_ == Pending::OnReturn) paint();
}

void FrameClock::TimerFired() {
    if (pending_ == Pending::Timer) paint();
}

void FrameClock::PostedFrame() {
    if (pending_ == Pending::Posted) paint();
}

void FrameClock::SlotEnded() {
    slotFramed_ = false;
    if (pending_ == Pending::Timer) paint();
}

void FrameClock::paint() {
    pending_ = Pending::None;
    if (dirty_.empty()) return;
    const std::int64_t now = host_->NowNs();
    const bool framedBefore = std::exchange(framed_, true);
    // The slot's end as the grid tells it now: a later reading of the grid
    // that moves its phase cannot make room for a second frame in this slot.
    const bool paced = host_->PacesSlots();
    if (paced) {
        slotFramed_ = true;
    } else {
        const SlotGrid grid = host_->Slots();
        std::int64_t end = grid.StartOf(grid.SlotOf(now) + 1);
        // With the grid unchanged a frame's slot ends a period or more after
        // the last frame's. Less means the phase moved later since that frame
        // (its timer, set for the old start, fired just before the new one):
        // this frame is the next slot's, not a second one in the last frame's.
        if (framedBefore && end - frameSlotEndNs_ < grid.PeriodNs / 2) end += grid.PeriodNs;
        frameSlotEndNs_ = end;
    }
    ++frames_;
    // A client painting may change others or forget itself: it works on a copy,
    // and changes made meanwhile wait for the next slot.
    painting_.swap(dirty_);
    dirty_.clear();
    for (std::size_t i = 0; i < painting_.size(); ++i) {
        if (painting_[i]) painting_[i]->PaintFrame();
    }
    painting_.clear();
    // Watched from now on: the frame is with the compositor.
    if (paced) host_->WatchSlotEnd();
    host_->FramePainted(now);
}

}  // namespace platform::host
