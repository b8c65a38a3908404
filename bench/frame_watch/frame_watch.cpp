// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// frame_watch: prints the frames an X window gets, as seen from outside through
// XDamage (raw rectangles), and a summary of their pace against a 60 Hz screen.
//
//   frame_watch --window ID [--seconds S] [--merge-ms 2]
//
// One line per frame "frame T_US X Y W H" (CLOCK_MONOTONIC µs of its first
// rectangle; bounding box in the window's coordinates), then one line
// "summary frames=N fps=F p10_ms=A p50_ms=B p90_ms=C max_ms=D repeat_share=R".
// Without --seconds it watches until the window goes away, SIGINT or SIGTERM.
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "frame_stats.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

std::int64_t NowUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

// xcb replies are malloc'ed; this frees them.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

int Fail(const std::string& reason) {
    std::fprintf(stderr, "frame_watch: %s\n", reason.c_str());
    return 1;
}

int Usage() {
    std::fprintf(stderr, "usage: frame_watch --window ID [--seconds S] [--merge-ms 2]\n");
    return 2;
}

bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !(v >= 0) || v > 1e9) return false;
    out = v;
    return true;
}

bool ParseWindow(const char* text, xcb_window_t& out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v == 0 || v > 0xFFFFFFFFul)
        return false;
    out = static_cast<xcb_window_t>(v);
    return true;
}

// Watches a window for damage and for its end. The server reports drawing in
// the window's children (inferiors) on the window's own damage object, in the
// window's coordinates, so one object covers the window and all below it.
class Watcher {
  public:
    explicit Watcher(xcb_connection_t* c) : c_(c) {}
    ~Watcher() {
        if (damage_) xcb_damage_destroy(c_, damage_);
        xcb_flush(c_);
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // False if the window does not exist.
    bool Start(xcb_window_t window) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_generic_error_t* error = xcb_request_check(
            c_, xcb_change_window_attributes_checked(c_, window, XCB_CW_EVENT_MASK, &mask));
        if (error) {
            std::free(error);
            return false;
        }
        const xcb_damage_damage_t damage = xcb_generate_id(c_);
        error = xcb_request_check(
            c_,
            xcb_damage_create_checked(c_, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES));
        if (error) {
            std::free(error);
            return false;
        }
        damage_ = damage;
        return true;
    }

    xcb_damage_damage_t Damage() const { return damage_; }
    // The window is gone, and its damage object with it.
    void Gone() { damage_ = 0; }

  private:
    xcb_connection_t* c_;
    xcb_damage_damage_t damage_ = 0;
};

void PrintFrame(const frame_watch::Frame& f, std::vector<std::int64_t>& times) {
    std::printf("frame %lld %d %d %d %d\n", static_cast<long long>(f.timeUs), f.x, f.y, f.w, f.h);
    times.push_back(f.timeUs);
}

}  // namespace

int main(int argc, char** argv) {
    xcb_window_t top = 0;
    double seconds = -1;
    double mergeMs = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (arg == "--window") {
            if (!ParseWindow(value, top)) return Usage();
        } else if (arg == "--seconds") {
            if (!ParseNumber(value, seconds)) return Usage();
        } else if (arg == "--merge-ms") {
            if (!ParseNumber(value, mergeMs)) return Usage();
        } else {
            return Usage();
        }
    }
    if (top == 0) return Usage();

    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return Fail("cannot open the display");
    }
    // Closes the connection on every way out.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(c, xcb_disconnect);

    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present) return Fail("the X server has no DAMAGE extension");
    Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    if (!version) return Fail("the X server has no usable DAMAGE extension");
    const uint8_t damageEvent = static_cast<uint8_t>(ext->first_event + XCB_DAMAGE_NOTIFY);

    char name[32];
    std::snprintf(name, sizeof name, "0x%x", top);
    Watcher watcher(c);
    if (!watcher.Start(top)) return Fail(std::string("no window ") + name);
    // A new damage object reports at once all of its window that is visible,
    // which is no frame: a round trip brings those reports in, and they go.
    Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* raw = xcb_poll_for_queued_event(c)) {
        const uint8_t type = raw->response_type & 0x7f;
        const bool topGone = type == XCB_DESTROY_NOTIFY &&
                             reinterpret_cast<xcb_destroy_notify_event_t*>(raw)->window == top;
        std::free(raw);
        if (topGone) return Fail(std::string("no window ") + name);
    }

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const std::int64_t beginUs = NowUs();
    const std::int64_t endUs =
        seconds < 0 ? INT64_MAX : beginUs + static_cast<std::int64_t>(seconds * 1e6);
    frame_watch::FrameMerger merger(static_cast<std::int64_t>(mergeMs * 1000));
    std::vector<std::int64_t> times;
    bool gone = false;
    std::string lost;

    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!stopRequested && !gone && lost.empty()) {
        const std::int64_t now = NowUs();
        if (now >= endUs) break;
        if (auto f = merger.Expire(now)) PrintFrame(*f, times);
        std::int64_t waitUs = endUs - now;
        if (auto deadline = merger.Deadline()) waitUs = std::min(waitUs, *deadline - now + 1);
        const int timeoutMs =
            static_cast<int>(std::clamp<std::int64_t>((waitUs + 999) / 1000, 0, 1000));
        if (poll(&pfd, 1, timeoutMs) < 0 && errno != EINTR) {
            lost = "poll failed";
            break;
        }
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
            const uint8_t type = event->response_type & 0x7f;
            if (type == damageEvent) {
                const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(raw);
                if (d->damage != watcher.Damage()) continue;
                if (auto f =
                        merger.Add({NowUs(), d->area.x, d->area.y, d->area.width, d->area.height}))
                    PrintFrame(*f, times);
            } else if (type == XCB_DESTROY_NOTIFY) {
                if (reinterpret_cast<const xcb_destroy_notify_event_t*>(raw)->window == top) {
                    gone = true;
                    watcher.Gone();
                }
            }
        }
        if (xcb_connection_has_error(c)) lost = "the connection to the display broke";
    }
    const std::int64_t stopUs = std::min(NowUs(), endUs);
    if (auto f = merger.Flush()) PrintFrame(*f, times);

    const frame_watch::Summary s = frame_watch::Summarize(times, beginUs, stopUs);
    std::printf(
        "summary frames=%zu fps=%.2f p10_ms=%.2f p50_ms=%.2f p90_ms=%.2f max_ms=%.2f "
        "repeat_share=%.4f\n",
        s.frames, s.fps, s.p10Ms, s.p50Ms, s.p90Ms, s.maxMs, s.repeatShare);
    std::fflush(stdout);
    if (gone) return Fail(std::string("window ") + name + " went away while watched");
    if (!lost.empty()) return Fail(lost);
    return 0;
}
