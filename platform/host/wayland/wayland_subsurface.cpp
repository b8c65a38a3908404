// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A sprite the compositor draws over a window: an image in a subsurface that
// is moved by set_position and cropped by wp_viewporter, so a frame is a few
// small requests and no pixels. It is a child of a 1 x 1 transparent surface
// of its own (the holder), a desynchronised subsurface of Qt's: a frame
// commits the holder, which applies the sprite's place, and Qt's surface and
// its pending state are never committed by the program. While the holder is
// made synchronised, what changes is shown with Qt's next commit, in one
// picture with what Qt painted for it. The sprite and the holder take no
// input, so the pointer stays with Qt's surface under them.
#include "wayland/wayland_subsurface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "viewporter-client-protocol.h"

struct tivolan_subsurface {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    wp_viewporter* viewporter = nullptr;
    wl_surface* holder = nullptr;
    wl_subsurface* holderRole = nullptr;
    wl_buffer* clear = nullptr;
    wl_surface* sprite = nullptr;
    wl_subsurface* spriteRole = nullptr;
    wp_viewport* viewport = nullptr;
    wl_buffer* image = nullptr;
    int width = 0, height = 0, scale = 1;  // the image, in surface coordinates
    bool attached = false;                 // the image is the sprite's content
    bool synced = true;                    // the holder is synchronised
    int x = 0, y = 0;
    bool placed = false;
    int cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;  // cropWidth 0: whole
    wl_callback* frame = nullptr;
    void (*done)(void*) = nullptr;
    void* data = nullptr;
};

namespace {

void onGlobal(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
              std::uint32_t) {
    auto* s = static_cast<tivolan_subsurface*>(Data);
    if (std::strcmp(Interface, wl_subcompositor_interface.name) == 0 && !s->subcompositor) {
        s->subcompositor = static_cast<wl_subcompositor*>(
            wl_registry_bind(Registry, Name, &wl_subcompositor_interface, 1));
    } else if (std::strcmp(Interface, wl_shm_interface.name) == 0 && !s->shm) {
        s->shm = static_cast<wl_shm*>(wl_registry_bind(Registry, Name, &wl_shm_interface, 1));
    } else if (std::strcmp(Interface, wp_viewporter_interface.name) == 0 && !s->viewporter) {
        s->viewporter = static_cast<wp_viewporter*>(
            wl_registry_bind(Registry, Name, &wp_viewporter_interface, 1));
    }
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

void onFrameDone(void* Data, wl_callback* Callback, std::uint32_t) {
    auto* s = static_cast<tivolan_subsurface*>(Data);
    wl_callback_destroy(Callback);
    s->frame = nullptr;
    if (auto done = s->done) {
        s->done = nullptr;
        done(s->data);
    }
}
const wl_callback_listener kFrameListener{onFrameDone};

// A buffer holding Pixels, in shared memory that is not touched again.
wl_buffer* makeBuffer(wl_shm* Shm, const void* Pixels, int Width, int Height, int Stride) {
    const std::size_t size = static_cast<std::size_t>(Stride) * static_cast<std::size_t>(Height);
    const int fd = memfd_create("tivolan-sprite", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    wl_buffer* buffer = nullptr;
    if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory != MAP_FAILED) {
            if (Pixels)
                std::memcpy(memory, Pixels, size);
            else
                std::memset(memory, 0, size);
            munmap(memory, size);
            wl_shm_pool* pool = wl_shm_create_pool(Shm, fd, static_cast<std::int32_t>(size));
            buffer =
                wl_shm_pool_create_buffer(pool, 0, Width, Height, Stride, WL_SHM_FORMAT_ARGB8888);
            wl_shm_pool_destroy(pool);
        }
    }
    close(fd);
    return buffer;
}

// A surface that takes no input.
wl_surface* inputlessSurface(wl_compositor* Compositor) {
    wl_surface* surface = wl_compositor_create_surface(Compositor);
    wl_region* none = wl_compositor_create_region(Compositor);
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
    return surface;
}

// The globals, bound through a queue of the sprite's own, so that Qt's
// events are neither dispatched here nor kept waiting; then moved to the
// default queue, which Qt dispatches.
bool bindGlobals(tivolan_subsurface* s) {
    wl_event_queue* queue = wl_display_create_queue(s->display);
    if (!queue) return false;
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(s->display));
    if (!wrapper) {
        wl_event_queue_destroy(queue);
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(registry, &kRegistryListener, s);
    const bool answered = wl_display_roundtrip_queue(s->display, queue) >= 0;
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    for (auto* proxy :
         {reinterpret_cast<wl_proxy*>(s->subcompositor), reinterpret_cast<wl_proxy*>(s->shm),
          reinterpret_cast<wl_proxy*>(s->viewporter)})
        if (proxy) wl_proxy_set_queue(proxy, nullptr);
    wl_event_queue_destroy(queue);
    return answered && s->subcompositor && s->shm;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) tivolan_subsurface* tivolan_subsurface_create(
    void* Display, void* Compositor, void* Parent) {
    if (!Display || !Compositor || !Parent) return nullptr;
    auto* s = new (std::nothrow) tivolan_subsurface;
    if (!s) return nullptr;
    s->display = static_cast<wl_display*>(Display);
    s->compositor = static_cast<wl_compositor*>(Compositor);
    if (!bindGlobals(s) || !(s->clear = makeBuffer(s->shm, nullptr, 1, 1, 4))) {
        tivolan_subsurface_destroy(s);
        return nullptr;
    }
    s->holder = inputlessSurface(s->compositor);
    s->holderRole = wl_subcompositor_get_subsurface(s->subcompositor, s->holder,
                                                    static_cast<wl_surface*>(Parent));
    s->sprite = inputlessSurface(s->compositor);
    s->spriteRole = wl_subcompositor_get_subsurface(s->subcompositor, s->sprite, s->holder);
    if (s->viewporter) s->viewport = wp_viewporter_get_viewport(s->viewporter, s->sprite);
    // At the parent's origin, above it, shown from the parent's next commit on.
    wl_surface_attach(s->holder, s->clear, 0, 0);
    wl_surface_damage_buffer(s->holder, 0, 0, 1, 1);
    wl_surface_commit(s->holder);
    return s;
}

__attribute__((visibility("default"))) void tivolan_subsurface_destroy(tivolan_subsurface* s) {
    if (!s) return;
    if (s->frame) wl_callback_destroy(s->frame);
    if (s->viewport) wp_viewport_destroy(s->viewport);
    if (s->spriteRole) wl_subsurface_destroy(s->spriteRole);
    if (s->sprite) wl_surface_destroy(s->sprite);
    if (s->image) wl_buffer_destroy(s->image);
    if (s->holderRole) wl_subsurface_destroy(s->holderRole);
    if (s->holder) wl_surface_destroy(s->holder);
    if (s->clear) wl_buffer_destroy(s->clear);
    if (s->viewporter) wp_viewporter_destroy(s->viewporter);
    if (s->shm) wl_shm_destroy(s->shm);
    if (s->subcompositor) wl_subcompositor_destroy(s->subcompositor);
    wl_display_flush(s->display);
    delete s;
}

__attribute__((visibility("default"))) int tivolan_subsurface_can_crop(
    const tivolan_subsurface* s) {
    return s && s->viewport ? 1 : 0;
}

__attribute__((visibility("default"))) int tivolan_subsurface_set_image(tivolan_subsurface* s,
                                                                        const void* Pixels,
                                                                        int Width, int Height,
                                                                        int Stride, int Scale) {
    if (!s || Width <= 0 || Height <= 0 || Scale <= 0 || Width % Scale || Height % Scale) return 0;
    wl_buffer* buffer = makeBuffer(s->shm, Pixels, Width, Height, Stride);
    if (!buffer) return 0;
    // The old buffer's memory is never written again, so it may go while the
    // compositor still shows it.
    if (s->image) wl_buffer_destroy(s->image);
    s->image = buffer;
    s->width = Width / Scale;
    s->height = Height / Scale;
    s->scale = Scale;
    s->attached = false;
    return 1;
}

__attribute__((visibility("default"))) void tivolan_subsurface_show(tivolan_subsurface* s, int X,
                                                                    int Y, int CropX, int CropY,
                                                                    int CropWidth, int CropHeight,
                                                                    int Atomic, void (*Done)(void*),
                                                                    void* Data) {
    if (!s || !s->image) return;
    const bool whole = CropX == 0 && CropY == 0 && CropWidth == s->width && CropHeight == s->height;
    if (!whole && !s->viewport) return;
    if (Atomic && !s->synced) {
        wl_subsurface_set_sync(s->holderRole);
        s->synced = true;
    } else if (!Atomic && s->synced) {
        wl_subsurface_set_desync(s->holderRole);
        s->synced = false;
    }
    bool spriteChanged = false;
    if (!s->attached) {
        wl_surface_set_buffer_scale(s->sprite, s->scale);
        wl_surface_attach(s->sprite, s->image, 0, 0);
        wl_surface_damage_buffer(s->sprite, 0, 0, s->width * s->scale, s->height * s->scale);
        s->attached = true;
        spriteChanged = true;
    }
    const int cropWidth = whole ? 0 : CropWidth;
    if (cropWidth != s->cropWidth ||
        (!whole && (CropX != s->cropX || CropY != s->cropY || CropHeight != s->cropHeight))) {
        if (whole) {
            wp_viewport_set_source(s->viewport, wl_fixed_from_int(-1), wl_fixed_from_int(-1),
                                   wl_fixed_from_int(-1), wl_fixed_from_int(-1));
            wp_viewport_set_destination(s->viewport, -1, -1);
        } else {
            wp_viewport_set_source(s->viewport, wl_fixed_from_int(CropX), wl_fixed_from_int(CropY),
                                   wl_fixed_from_int(CropWidth), wl_fixed_from_int(CropHeight));
            wp_viewport_set_destination(s->viewport, CropWidth, CropHeight);
        }
        s->cropX = CropX;
        s->cropY = CropY;
        s->cropWidth = cropWidth;
        s->cropHeight = CropHeight;
        spriteChanged = true;
    }
    // The sprite is synchronised with the holder: its state goes with the
    // holder's commit.
    if (spriteChanged) wl_surface_commit(s->sprite);
    const int x = X + (whole ? 0 : CropX), y = Y + (whole ? 0 : CropY);
    if (!s->placed || x != s->x || y != s->y) {
        wl_subsurface_set_position(s->spriteRole, x, y);
        s->x = x;
        s->y = y;
        s->placed = true;
    }
    s->done = Done;
    s->data = Data;
    if (!s->frame) {
        s->frame = wl_surface_frame(s->holder);
        wl_callback_add_listener(s->frame, &kFrameListener, s);
    }
    wl_surface_commit(s->holder);
    wl_display_flush(s->display);
}

__attribute__((visibility("default"))) void tivolan_subsurface_hide(tivolan_subsurface* s) {
    if (!s || !s->attached) return;
    if (!s->synced) {
        wl_subsurface_set_sync(s->holderRole);
        s->synced = true;
    }
    wl_surface_attach(s->sprite, nullptr, 0, 0);
    wl_surface_commit(s->sprite);
    wl_surface_commit(s->holder);
    wl_display_flush(s->display);
    s->attached = false;
}
}
