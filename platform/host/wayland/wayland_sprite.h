// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A sprite that a Wayland compositor draws over a window: its pixels go to the
// compositor once, and each frame then moves and crops a subsurface.
#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>

class QImage;
class QWindow;

struct tivolan_subsurface;

namespace platform::host {

// An image in a subsurface of a window's wl_surface, in that surface's device
// pixels (Qt's backing-store pixels).
class WaylandSprite {
  public:
    // For Window's present wl_surface, on Qt's connection. Null off Wayland,
    // before the surface exists, where Qt's pixels are not whole surface
    // pixels times a whole buffer scale, where the compositor offers no
    // subsurfaces or the Wayland module cannot be loaded.
    static std::unique_ptr<WaylandSprite> For(QWindow* Window);
    ~WaylandSprite();
    WaylandSprite(const WaylandSprite&) = delete;
    WaylandSprite& operator=(const WaylandSprite&) = delete;

    // Whether Window still has the surface and the scale the sprite was made for.
    bool Fits(QWindow* Window) const;
    // Device pixels per surface coordinate: places and sizes must be multiples.
    int Scale() const { return scale_; }
    // Whether the sprite can be shown in part (the compositor has wp_viewporter).
    bool CanCrop() const;

    // Makes Image (premultiplied ARGB32, device pixels) the sprite, unless Key
    // says it is the one the compositor holds already. False if it could not be.
    bool SetImage(const QImage& Image, std::uint64_t Key);
    bool HasImage(std::uint64_t Key) const { return key_ != 0 && key_ == Key; }
    // One frame: the sprite's top-left at At, only its part Crop (in the
    // sprite's own pixels) shown. With Atomic, it goes on the screen with Qt's
    // next commit of the window, not before.
    void Show(QPoint At, const QRect& Crop, bool Atomic);
    // Off the screen with Qt's next commit of the window.
    void Hide();
    bool Shown() const { return shown_; }

  private:
    WaylandSprite(tivolan_subsurface* Subsurface, void* Surface, qreal Ratio, int Scale);

    tivolan_subsurface* subsurface_;
    void* surface_;  // the window's wl_surface it was made on
    qreal ratio_;    // the platform window's ratio it was made for
    int scale_;
    std::uint64_t key_ = 0;
    bool shown_ = false;
};

// Calls Done once the compositor asks for the next frame after the last one a
// sprite showed; false, with nothing called, where no sprite frame waits for it.
bool WhenSpriteFrameDone(std::function<void()> Done);

}  // namespace platform::host
