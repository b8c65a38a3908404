// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The floor for the benchmark: the same field and circle drawn with raw Xlib,
// ticked by a timerfd, repainting only the circle's old and new boxes. Nothing
// is cheaper on X11, so it shows what the ticks and the drawing cost at least.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

#include "../recorder.h"

// Runs one loop that waits on the X connection and the timer together, and handles queued events
// before at most one tick per pass. An Expose repaints the whole field and can start the warm-up
// clock; a tick moves the circle, repaints its boxes and checks whether measuring should begin or
// end.
int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 292, 173, 730, 454, 0,
                                        0, 0xEFEFEF);
    XSelectInput(display, window, ExposureMask);
    XStoreName(display, window, "Тиволан");
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);

    const int fieldX = 8, fieldY = 8, fieldW = 705, fieldH = 385, size = 65;
    int left = 256, top = 288;
    auto [stepX, stepY] = bench::steps();
    bench::Recorder recorder;

    // Paints the field inside a rectangle of it, then the circle.
    auto paint = [&](int x, int y, int w, int h) {
        // The clip is in window coordinates, hence the field's offset. The calls below draw the
        // full field and circle, but only pixels in this rectangle change.
        XRectangle clip{static_cast<short>(fieldX + x), static_cast<short>(fieldY + y),
                        static_cast<unsigned short>(w), static_cast<unsigned short>(h)};
        XSetClipRectangles(display, gc, 0, 0, &clip, 1, Unsorted);
        XSetForeground(display, gc, 0x00FFFF);
        XFillRectangle(display, window, gc, fieldX + 1, fieldY + 1, fieldW - 2, fieldH - 2);
        XSetForeground(display, gc, 0x000080);
        XFillArc(display, window, gc, fieldX + left, fieldY + top, size - 1, size - 1, 0, 360 * 64);
        XSetForeground(display, gc, 0x000000);
        XDrawArc(display, window, gc, fieldX + left, fieldY + top, size - 1, size - 1, 0, 360 * 64);
        XSetClipMask(display, gc, None);
    };

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const long intervalNs = static_cast<long>(bench::intervalMs()) * 1'000'000;
    const timespec every{intervalNs / 1'000'000'000, intervalNs % 1'000'000'000};
    // The first expiry comes one full interval after the start; 5 ms gives 0 s and 5,000,000 ns. A
    // zero value would leave the timer disarmed.
    itimerspec period{every, every};
    timerfd_settime(timer, 0, &period, nullptr);

    std::int64_t beginAt = 0, endAt = 0;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {timer, POLLIN, 0}};
    for (;;) {
        // Xlib buffers requests and poll() does not send them: without this flush the last drawing
        // could wait unsent while the loop sleeps.
        XFlush(display);
        poll(fds, 2, -1);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // count tells how many Expose events still follow, so a series is painted once, at its
            // last event.
            if (event.type == Expose && event.xexpose.count == 0) {
                paint(0, 0, fieldW, fieldH);
                if (recorder.paint()) {
                    bench::announceWindow(window);
                    beginAt = bench::monotonicNs() + recorder.warmupMs() * 1'000'000;
                }
            }
        }
        std::uint64_t expirations = 0;
        // The timer is non-blocking: if only X events woke the loop, the read fails and no tick is
        // made. Several expirations read together make one tick.
        if (read(timer, &expirations, sizeof expirations) != sizeof expirations) continue;
        recorder.tick();
        const int oldLeft = left, oldTop = top;
        if (left <= 0 || left + size >= fieldW) stepX = -stepX;
        left += stepX;
        if (top <= 0 || top + size >= fieldH) stepY = -stepY;
        top += stepY;
        if (left != oldLeft || top != oldTop) {
            // left and top already hold the new position, so this call paints the background over
            // the old box and the part of the new circle that overlaps it; the second call
            // completes the new box.
            paint(oldLeft, oldTop, size, size);
            paint(left, top, size, size);
            if (recorder.measuring()) recorder.paint();
        }
        const std::int64_t now = bench::monotonicNs();
        // beginAt stays 0 until the warm-up clock is set, and a nonzero endAt keeps begin() from
        // running again. Both times are checked only after a tick, so measuring starts and ends on
        // the first tick at or past them.
        if (beginAt && !recorder.measuring() && !endAt && now >= beginAt) {
            recorder.begin();
            endAt = now + recorder.measureMs() * 1'000'000;
        }
        if (endAt && now >= endAt) {
            recorder.finish();
            break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
