// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The Wayland floors for the benchmark: the same field and circle drawn with
// raw libwayland-client, ticked by a timerfd, one frame per frame callback.
//   wayland_floor shm         two shared-memory buffers, only the circle's
//                             old and new boxes repainted and damaged
//   wayland_floor subsurface  the circle in a subsurface moved by
//                             set_position, cropped by wp_viewporter at the
//                             field's edges; the window's buffer painted once
#include <poll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../recorder.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// The window never takes another size, so these values fix every buffer. kStride counts bytes: 732
// * 4 = 2928 for a row.
constexpr int kWidth = 732, kHeight = 479, kStride = kWidth * 4;
// The field covers x 12 to 716 and y 40 to 424 of the window. Circle positions are kept relative
// to the field's corner, so kFieldX and kFieldY are added when painting.
constexpr int kFieldX = 12, kFieldY = 40, kFieldW = 705, kFieldH = 385, kSize = 65;
constexpr std::uint32_t kWindow = 0xffefefef, kFill = 0xff00ffff, kCircle = 0xff000080;

// Filled by onGlobal during the first roundtrip. A member stays null if the compositor does not
// offer that interface, which main tests before use.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wp_viewporter* viewporter = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    auto* g = static_cast<Globals*>(data);
    const auto bind = [&](const wl_interface* type, std::uint32_t version) {
        return wl_registry_bind(registry, name, type, version);
    };
    // Version 4 is needed because wl_surface_damage_buffer first appears there.
    if (!std::strcmp(interface, wl_compositor_interface.name))
        g->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    else if (!std::strcmp(interface, wl_shm_interface.name))
        g->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (!std::strcmp(interface, xdg_wm_base_interface.name))
        g->shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    else if (!std::strcmp(interface, wl_subcompositor_interface.name))
        g->subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    else if (!std::strcmp(interface, wp_viewporter_interface.name))
        g->viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{onGlobal, onGlobalRemove};

// The pong must carry the ping's own serial, or the compositor may take the program for hung.
void onPing(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener kShell{onPing};

// Set once the first configure is acknowledged. Main waits for it, since attaching a buffer
// earlier is a protocol error.
bool configured = false;
void onConfigure(void*, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    configured = true;
}
const xdg_surface_listener kXdgSurface{onConfigure};
// The suggested size is ignored, so the window stays at kWidth by kHeight.
void onToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
// Tested at the top of each round of the main loop. Leaving that way skips recorder.finish(), so
// no result line is written.
bool closed = false;
void onClose(void*, xdg_toplevel*) { closed = true; }
// Version 1 of xdg_wm_base is bound: the later events never come.
const xdg_toplevel_listener kToplevel = [] {
    xdg_toplevel_listener listener{};
    listener.configure = onToplevelConfigure;
    listener.close = onClose;
    return listener;
}();

// True from a commit until its frame callback arrives. Ticks meanwhile still move the circle, so
// one frame may show several steps at once.
bool framePending = false;
void onFrame(void*, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    framePending = false;
}
const wl_callback_listener kFrame{onFrame};

// The two buffers take turns, so each remembers the circle it holds itself, which may be older
// than the one on screen. While busy is set the compositor may still read the pixels, and they
// must not be written.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;
    int left = 0, top = 0;  // where its circle was painted
    bool painted = false;
};
void onRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener kRelease{onRelease};

// Shared memory of Bytes, mapped; its fd in Fd.
void* sharedMemory(std::size_t bytes, int& fd) {
    fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return nullptr;
    // MAP_SHARED lets the compositor see what is painted here. A failed mmap gives MAP_FAILED, not
    // null; it is turned into null so that callers need one test.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

// The whole pixels of a disc of Size at X, Y, clipped to Clip (x0, y0, x1, y1).
void disc(std::uint32_t* pixels, int stride, int x, int y, const int clip[4], std::uint32_t color) {
    // Distances are doubled to stay in whole numbers: a pixel's centre lies at 2 * dx + 1 - 65,
    // from -64 to 64, and is compared with 65 * 65 = 4225. In the top row cy is -64, leaving 129
    // for cx * cx, so dx 27 to 37 are painted, 11 pixels. The stride here counts pixels, not
    // bytes.
    const int r2 = kSize * kSize;
    for (int dy = 0; dy < kSize; ++dy) {
        const int py = y + dy;
        if (py < clip[1] || py >= clip[3]) continue;
        for (int dx = 0; dx < kSize; ++dx) {
            const int px = x + dx;
            if (px < clip[0] || px >= clip[2]) continue;
            const int cx = 2 * dx + 1 - kSize, cy = 2 * dy + 1 - kSize;
            if (cx * cx + cy * cy <= r2) pixels[py * stride + px] = color;
        }
    }
}

// The box excludes x1 and y1 and is cut to the window. Rows are taken to be kWidth apart, so this
// suits the window's buffers but not the circle's own.
void fill(std::uint32_t* pixels, int x0, int y0, int x1, int y1, std::uint32_t color) {
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y)
        std::fill(pixels + y * kWidth + std::max(x0, 0), pixels + y * kWidth + std::min(x1, kWidth),
                  color);
}

void paintWindow(std::uint32_t* pixels) {
    fill(pixels, 0, 0, kWidth, kHeight, kWindow);
    // Grey goes over the whole field first; the fill, one pixel smaller on each side, then leaves
    // a grey line as the border.
    fill(pixels, kFieldX, kFieldY, kFieldX + kFieldW, kFieldY + kFieldH, 0xff808080);
    fill(pixels, kFieldX + 1, kFieldY + 1, kFieldX + kFieldW - 1, kFieldY + kFieldH - 1, kFill);
}

}  // namespace

// Setup binds the globals, waits for the window to be configured and prepares the buffers; a
// failed check there returns 1. The loop then moves the circle on timer ticks, while frame() shows
// the latest position whenever the compositor is ready for it.
int main(int argc, char* argv[]) {
    const bool subsurface = argc > 1 && std::strcmp(argv[1], "subsurface") == 0;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    wl_display_roundtrip(display);
    if (!g.compositor || !g.shm || !g.shell || (subsurface && (!g.subcompositor || !g.viewporter)))
        return 1;
    xdg_wm_base_add_listener(g.shell, &kShell, nullptr);
    wl_surface* surface = wl_compositor_create_surface(g.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(g.shell, surface);
    xdg_surface_add_listener(shellSurface, &kXdgSurface, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevel, nullptr);
    xdg_toplevel_set_title(toplevel, "Тиволан");
    // This commit has no buffer; it asks for the first configure, which the loop below waits for.
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }

    // Two window buffers in one pool (the subsurface floor uses one).
    int fd = -1;
    // 2928 * 479 = 1402512 bytes, which is also the offset of the second buffer in the pool.
    const std::size_t bytes = std::size_t{kStride} * kHeight;
    auto* memory = static_cast<std::uint8_t*>(sharedMemory(2 * bytes, fd));
    if (!memory) return 1;
    wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, static_cast<std::int32_t>(2 * bytes));
    Buffer buffers[2];
    for (std::size_t i = 0; i < 2; ++i) {
        buffers[i].pixels = reinterpret_cast<std::uint32_t*>(memory + i * bytes);
        buffers[i].buffer =
            wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * bytes), kWidth, kHeight,
                                      kStride, WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffers[i].buffer, &kRelease, &buffers[i]);
    }
    // The buffers keep the pool's memory alive, and the mapping outlasts the descriptor, so both
    // can go now.
    wl_shm_pool_destroy(pool);
    close(fd);

    // The subsurface floor's circle: its own buffer, transparent around the disc.
    wl_surface* circle = nullptr;
    wl_subsurface* circleRole = nullptr;
    wp_viewport* viewport = nullptr;
    if (subsurface) {
        int circleFd = -1;
        auto* pixels = static_cast<std::uint32_t*>(sharedMemory(kSize * kSize * 4, circleFd));
        if (!pixels) return 1;
        // Zero is a fully transparent pixel in ARGB8888, so the corners around the disc show the
        // window beneath.
        std::memset(pixels, 0, kSize * kSize * 4);
        const int all[4] = {0, 0, kSize, kSize};
        disc(pixels, kSize, 0, 0, all, kCircle);
        wl_shm_pool* circlePool = wl_shm_create_pool(g.shm, circleFd, kSize * kSize * 4);
        wl_buffer* circleBuffer = wl_shm_pool_create_buffer(circlePool, 0, kSize, kSize, kSize * 4,
                                                            WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(circlePool);
        close(circleFd);
        circle = wl_compositor_create_surface(g.compositor);
        circleRole = wl_subcompositor_get_subsurface(g.subcompositor, circle, surface);
        viewport = wp_viewporter_get_viewport(g.viewporter, circle);
        wl_surface_attach(circle, circleBuffer, 0, 0);
        wl_surface_damage_buffer(circle, 0, 0, kSize, kSize);
        // A new subsurface is synchronized: this commit is held back until the window's surface is
        // committed in frame().
        wl_surface_commit(circle);
    }

    int left = 256, top = 288, shownLeft = left, shownTop = top;
    auto [stepX, stepY] = bench::steps();
    bench::Recorder recorder;
    // Dirty means the position has changed since the last frame; it starts true so that the first
    // frame does not wait for a tick.
    bool dirty = true, first = true;
    // The starting crop is the whole circle, as it shows without a viewport setting, so requests
    // are sent only when the crop changes.
    int cropX = 0, cropY = 0, cropW = kSize, cropH = kSize;
    const int field[4] = {kFieldX, kFieldY, kFieldX + kFieldW, kFieldY + kFieldH};

    const auto frame = [&] {
        if (subsurface) {
            if (first) {
                paintWindow(buffers[0].pixels);
                wl_surface_attach(surface, buffers[0].buffer, 0, 0);
                wl_surface_damage_buffer(surface, 0, 0, kWidth, kHeight);
            }
            // The part within the field, cropped where the disc crosses it.
            const int x = kFieldX + left, y = kFieldY + top;
            // With a horizontal step of 5 the circle reaches left = -4: x is 8, x0 is 12 and x1 is
            // 73, so cropX is 4 and cropW is 61.
            const int x0 = std::max(x, field[0]), y0 = std::max(y, field[1]);
            const int x1 = std::min(x + kSize, field[2]), y1 = std::min(y + kSize, field[3]);
            if (x0 - x != cropX || y0 - y != cropY || x1 - x0 != cropW || y1 - y0 != cropH) {
                cropX = x0 - x, cropY = y0 - y, cropW = x1 - x0, cropH = y1 - y0;
                wp_viewport_set_source(viewport, wl_fixed_from_int(cropX), wl_fixed_from_int(cropY),
                                       wl_fixed_from_int(cropW), wl_fixed_from_int(cropH));
                wp_viewport_set_destination(viewport, cropW, cropH);
                wl_surface_commit(circle);
            }
            // The position, like the crop, takes effect with the window's commit below, so the two
            // change in the same frame.
            wl_subsurface_set_position(circleRole, x0, y0);
        } else {
            Buffer* b = !buffers[0].busy ? &buffers[0] : !buffers[1].busy ? &buffers[1] : nullptr;
            // With both buffers held, nothing is painted and dirty stays set; the loop tries again
            // after its next event, such as a release.
            if (!b) return false;
            if (!b->painted) {
                paintWindow(b->pixels);
                wl_surface_damage_buffer(surface, 0, 0, kWidth, kHeight);
            } else {
                // The erased circle is the one in this buffer, at b->left and b->top, not the one
                // last shown.
                fill(b->pixels, std::max(kFieldX + b->left, kFieldX + 1),
                     std::max(kFieldY + b->top, kFieldY + 1),
                     std::min(kFieldX + b->left + kSize, kFieldX + kFieldW - 1),
                     std::min(kFieldY + b->top + kSize, kFieldY + kFieldH - 1), kFill);
                // Damage tells what differs from the screen, so it covers the last shown box and
                // the new one, whichever buffer held them.
                wl_surface_damage_buffer(surface, kFieldX + shownLeft, kFieldY + shownTop, kSize,
                                         kSize);
                wl_surface_damage_buffer(surface, kFieldX + left, kFieldY + top, kSize, kSize);
            }
            disc(b->pixels, kWidth, kFieldX + left, kFieldY + top, field, kCircle);
            b->left = left, b->top = top, b->painted = true, b->busy = true;
            wl_surface_attach(surface, b->buffer, 0, 0);
        }
        // The callback must be requested before the commit, as it belongs to the state that commit
        // applies.
        wl_callback_add_listener(wl_surface_frame(surface), &kFrame, nullptr);
        wl_surface_commit(surface);
        framePending = true;
        first = false;
        shownLeft = left, shownTop = top;
        return true;
    };

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const long intervalNs = static_cast<long>(bench::intervalMs()) * 1'000'000;
    // The interval is split into seconds and nanoseconds: 1500 ms gives 1 and 500000000. Zero
    // would leave the timer disarmed, and no tick would come.
    const timespec every{intervalNs / 1'000'000'000, intervalNs % 1'000'000'000};
    itimerspec period{every, every};
    timerfd_settime(timer, 0, &period, nullptr);
    std::int64_t beginAt = 0, endAt = 0;
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {timer, POLLIN, 0}};
    while (!closed) {
        if (dirty && !framePending && frame()) {
            dirty = false;
            // Only the first frame makes paint() return true, so the warm-up is counted from
            // there.
            if (recorder.paint()) beginAt = bench::monotonicNs() + recorder.warmupMs() * 1'000'000;
        }
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        // Unsent requests would leave poll waiting for answers to something the compositor never
        // received.
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display);
            continue;
        }
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display) < 0) break;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) break;
        std::uint64_t expirations = 0;
        // The timer does not block, so without an expiry the round ends here. Several expirations
        // read together count as one tick and one step.
        if (read(timer, &expirations, sizeof expirations) != sizeof expirations) continue;
        recorder.tick();
        // The edge is tested before moving, so the circle may overshoot by less than a step: with
        // 5 it goes from 636 to 641, then back to 636.
        if (left <= 0 || left + kSize >= kFieldW) stepX = -stepX;
        left += stepX;
        if (top <= 0 || top + kSize >= kFieldH) stepY = -stepY;
        top += stepY;
        dirty = true;
        const std::int64_t now = bench::monotonicNs();
        // The phases advance only on ticks: beginAt is zero until the first frame, and endAt, once
        // set, keeps the measurement from starting twice.
        if (beginAt && !recorder.measuring() && !endAt && now >= beginAt) {
            recorder.begin();
            endAt = now + recorder.measureMs() * 1'000'000;
        }
        if (endAt && now >= endAt) {
            recorder.finish();
            break;
        }
    }
    wl_display_disconnect(display);
    return 0;
}
