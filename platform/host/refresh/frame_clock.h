// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The frame clock: paints changed controls in step with the screen's refresh, at
// most one frame per refresh slot, always the newest state, nothing while still.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::host {

// A 60 Hz screen's refresh period: what is taken where no screen says its own.
inline constexpr std::int64_t k60HzPeriodNs = 16'666'667;

// The refresh slots on CLOCK_MONOTONIC: slot k is [PhaseNs + k * PeriodNs, next).
struct SlotGrid {
    std::int64_t PhaseNs = 0;
    std::int64_t PeriodNs = k60HzPeriodNs;
    // The slot that holds TimeNs, and where a slot starts.
    std::int64_t SlotOf(std::int64_t TimeNs) const;
    std::int64_t StartOf(std::int64_t Slot) const { return PhaseNs + Slot * PeriodNs; }
};

// The refresh slots as read from vblank reports (time, vblank number). Report
// times jitter, their numbers do not: the period is taken over the longest span
// seen, and the phase follows the reports through a filter.
class VblankGrid {
  public:
    // A period outside this is no screen's: such a reading is ignored.
    static constexpr std::int64_t kMinPeriodNs = 2'000'000, kMaxPeriodNs = 100'000'000;
    explicit VblankGrid(std::int64_t NominalPeriodNs = k60HzPeriodNs)
        : periodNs_(NominalPeriodNs) {}
    void Add(std::int64_t TimeNs, std::uint64_t Vblank);
    // None until the first report.
    std::optional<SlotGrid> Grid() const;

  private:
    bool any_ = false;
    std::int64_t firstNs_ = 0, anchorNs_ = 0, lastNs_ = 0;
    std::uint64_t first_ = 0, anchor_ = 0, last_ = 0;
    int strikes_ = 0;  // large deviations in a row
    std::int64_t periodNs_;
};

// When to ask for the next vblank report. A report costs the program two
// wake-ups (Qt's event reader and the main thread), so it is asked for only
// while the grid decides something: at the first frame, then every RefreshNs
// while frames come within a refresh and a tenth of each other, when which
// slot a change falls in decides when it is painted. Frames further apart
// than that never share a slot, and nothing is asked while they come so; as
// soon as they come closer, a grid older than RefreshNs is read again at
// once. An answer that never came (lost with a screen that went away, say)
// is asked for again after RefreshNs.
class VblankAsking {
  public:
    static constexpr std::int64_t kRefreshNs = 500'000'000;

    // A frame painted at TimeNs, the screen's period PeriodNs: whether to ask now.
    bool FramePainted(std::int64_t TimeNs, std::int64_t PeriodNs, bool HaveGrid);
    // The report asked for came, for a vblank at TimeNs.
    void Answered(std::int64_t TimeNs);
    // Why the last ask was made: "no slots yet", "unanswered", or "close" with
    // the frames CloseGapNs apart; what the debug log tells of each ask.
    const char* Why() const { return why_; }
    std::int64_t CloseGapNs() const { return gapNs_; }

  private:
    bool waiting_ = false;
    bool framed_ = false;
    std::int64_t askedAtNs_ = 0, readAtNs_ = 0, lastFrameNs_ = 0, gapNs_ = 0;
    const char* why_ = "";
};

// Something with changes to show: the clock calls PaintFrame at its frame.
class FrameClient {
  public:
    virtual void PaintFrame() = 0;

  protected:
    ~FrameClient() = default;
};

// What the clock needs of its surroundings. The program's host reads the
// screen's refresh and keeps a precise timer; tests inject their own.
class FrameHost {
  public:
    virtual ~FrameHost() = default;
    virtual std::int64_t NowNs() = 0;
    // The slots as the screen's refresh gives them now.
    virtual SlotGrid Slots() = 0;
    // Has the clock's TimerFired called at AtNs; a new start replaces the old.
    virtual void StartTimer(std::int64_t AtNs) = 0;
    // Has the clock's PostedFrame called from the event loop soon.
    virtual void PostFrame() = 0;
    // A frame was painted at TimeNs: the host may refresh its view of the slots.
    virtual void FramePainted(std::int64_t TimeNs) = 0;
    // Whether the slots end when the host says so (a compositor's frame
    // callbacks), not by the grid. Such a host is told after each frame to
    // call the clock's SlotEnded once that frame's slot is over.
    virtual bool PacesSlots() const { return false; }
    virtual void WatchSlotEnd() {}
};

class FrameClock {
  public:
    explicit FrameClock(std::unique_ptr<FrameHost> Host);
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // Client has changes to show. In a slot that has no frame yet they are
    // painted when the running handler returns (or from the event loop soon,
    // when no handler runs); in a slot that has its frame already, at the
    // start of the next slot.
    void Changed(FrameClient* Client);
    // Client is going away: it is painted no more.
    void Forget(FrameClient* Client);

    // Marks a handler running, for the error boundary. Changes made while
    // handlers run are painted together when the outermost one returns, so no
    // frame shows half of what a handler did.
    class HandlerRun {
      public:
        explicit HandlerRun(FrameClock* Clock);
        ~HandlerRun();
        HandlerRun(const HandlerRun&) = delete;
        HandlerRun& operator=(const HandlerRun&) = delete;

      private:
        FrameClock* clock_;
    };
    int HandlerDepth() const { return depth_; }

    // Called by the host.
    void TimerFired();
    void PostedFrame();
    void SlotEnded();

    // Frames painted so far.
    std::uint64_t Frames() const { return frames_; }
    // Whether the current slot has its frame already: a change now waits for
    // the next slot.
    bool SlotHasFrame() const;
    // Whether changes wait to be painted.
    bool FramePending() const { return pending_ != Pending::None; }

  private:
    enum class Pending { None, OnReturn, Posted, Timer };
    void handlerReturned();
    void paint();

    std::unique_ptr<FrameHost> host_;
    std::vector<FrameClient*> dirty_;
    std::vector<FrameClient*> painting_;
    Pending pending_ = Pending::None;
    int depth_ = 0;
    // Whether a frame has been painted, and the end of the slot it was in.
    bool framed_ = false;
    std::int64_t frameSlotEndNs_ = 0;
    // With a host that paces the slots: a frame is in the slot, until the
    // host says the slot has passed.
    bool slotFramed_ = false;
    std::uint64_t frames_ = 0;
};

}  // namespace platform::host
