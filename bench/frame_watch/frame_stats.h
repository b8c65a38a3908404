// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Frames from damage rectangles: merges rectangles that come close together in
// time into one frame, and sums up a run of frames against a 60 Hz screen.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace frame_watch {

// One rectangle of damage, in the watched window's coordinates, at a time in µs.
struct Damage {
    std::int64_t timeUs;
    int x, y, w, h;
};

// A frame: the time of its first rectangle and the bounding box of all of them.
struct Frame {
    std::int64_t timeUs;
    int x, y, w, h;
};

// Joins rectangles into frames: a rectangle that comes at most mergeUs after
// the previous one belongs to the same frame.
class FrameMerger {
  public:
    explicit FrameMerger(std::int64_t mergeUs) : mergeUs_(mergeUs) {}

    // Adds a rectangle; returns the frame it closed, if it starts a new one.
    std::optional<Frame> Add(const Damage& d) {
        std::optional<Frame> closed;
        if (open_ && d.timeUs - lastUs_ > mergeUs_) closed = Close();
        if (!open_) {
            open_ = true;
            frame_ = {d.timeUs, d.x, d.y, d.w, d.h};
        } else {
            const std::int64_t left = std::min<std::int64_t>(frame_.x, d.x);
            const std::int64_t top = std::min<std::int64_t>(frame_.y, d.y);
            const std::int64_t right =
                std::max<std::int64_t>(std::int64_t{frame_.x} + frame_.w, std::int64_t{d.x} + d.w);
            const std::int64_t bottom =
                std::max<std::int64_t>(std::int64_t{frame_.y} + frame_.h, std::int64_t{d.y} + d.h);
            frame_ = {frame_.timeUs, static_cast<int>(left), static_cast<int>(top),
                      static_cast<int>(right - left), static_cast<int>(bottom - top)};
        }
        lastUs_ = std::max(lastUs_, d.timeUs);
        return closed;
    }

    // Returns the open frame if no rectangle can join it any more at nowUs.
    std::optional<Frame> Expire(std::int64_t nowUs) {
        if (open_ && nowUs - lastUs_ > mergeUs_) return Close();
        return std::nullopt;
    }

    // Returns the open frame, whatever the time (at the end of watching).
    std::optional<Frame> Flush() {
        if (open_) return Close();
        return std::nullopt;
    }

    // When the open frame can take no more rectangles; nullopt if none is open.
    std::optional<std::int64_t> Deadline() const {
        if (!open_) return std::nullopt;
        return lastUs_ + mergeUs_;
    }

  private:
    Frame Close() {
        open_ = false;
        return frame_;
    }

    std::int64_t mergeUs_;
    bool open_ = false;
    std::int64_t lastUs_ = 0;
    Frame frame_{};
};

struct Summary {
    std::size_t frames = 0;
    double fps = 0;
    double p10Ms = 0, p50Ms = 0, p90Ms = 0, maxMs = 0;
    double repeatShare = 0;
};

inline constexpr std::int64_t kRefreshUs60Hz = 16667;

// The value at fraction p of sorted values, by nearest rank.
inline double NearestRank(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto rank =
        static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size()) - 1e-9));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// Sums up the frame times (µs, ascending) seen while watching from beginUs to
// endUs. The refreshes of a 60 Hz screen split the span into slots; a slot
// with no frame repeats the previous picture. The screen's phase is unknown
// from here, so the phase that leaves the fewest slots empty is taken: the
// share is what the frames allow at best, never a miss of a bad guess.
inline Summary Summarize(const std::vector<std::int64_t>& timesUs, std::int64_t beginUs,
                         std::int64_t endUs, std::int64_t refreshUs = kRefreshUs60Hz) {
    Summary s;
    s.frames = timesUs.size();
    const std::int64_t spanUs = std::max<std::int64_t>(endUs - beginUs, 0);
    if (spanUs > 0) s.fps = static_cast<double>(timesUs.size()) * 1e6 / static_cast<double>(spanUs);

    std::vector<double> intervals;
    for (std::size_t i = 1; i < timesUs.size(); ++i)
        intervals.push_back(static_cast<double>(timesUs[i] - timesUs[i - 1]) / 1000.0);
    std::sort(intervals.begin(), intervals.end());
    s.p10Ms = NearestRank(intervals, 0.10);
    s.p50Ms = NearestRank(intervals, 0.50);
    s.p90Ms = NearestRank(intervals, 0.90);
    s.maxMs = intervals.empty() ? 0 : intervals.back();

    // Only whole slots inside the span count, so a grid shifted by the phase
    // never counts a slot it saw just part of.
    constexpr int kPhases = 64;
    bool any = false;
    std::vector<char> filled;
    for (int k = 0; k < kPhases; ++k) {
        const std::int64_t phase = refreshUs * k / kPhases;
        const std::int64_t slots = (spanUs - phase) / refreshUs;
        if (slots <= 0) continue;
        filled.assign(static_cast<std::size_t>(slots), 0);
        std::int64_t count = 0;
        for (std::int64_t t : timesUs) {
            const std::int64_t offset = t - beginUs - phase;
            if (offset < 0) continue;
            const std::int64_t slot = offset / refreshUs;
            if (slot >= slots) continue;
            char& f = filled[static_cast<std::size_t>(slot)];
            if (!f) ++count;
            f = 1;
        }
        const double share = static_cast<double>(slots - count) / static_cast<double>(slots);
        s.repeatShare = any ? std::min(s.repeatShare, share) : share;
        any = true;
    }
    return s;
}

}  // namespace frame_watch
