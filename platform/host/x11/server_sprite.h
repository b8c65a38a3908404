// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A sprite that the X server draws: its pixels go to the server once, and each
// frame then costs two small requests instead of an image of the frame.
#pragma once

#include <QRect>
#include <QRgb>
#include <cstdint>
#include <memory>
#include <span>

struct xcb_connection_t;
class QImage;
class QWindow;

namespace platform::host {

// An opaque image kept in a pixmap of the X server, copied into a window's
// native window on request. Everything is in the native window's own (device)
// pixels, so it holds at any scale factor.
class ServerSprite {
  public:
    // For Window's native X11 window, on Qt's own connection. Null off X11,
    // before the native window exists, or where the window's pixels are not
    // laid out as Qt's 32-bit RGB images are (a 24-bit TrueColor visual with
    // 8-bit channels, 32 bits a pixel, least significant byte first): there
    // the pixels would not be the same as Qt's.
    static std::unique_ptr<ServerSprite> For(const QWindow* Window);
    ~ServerSprite();
    ServerSprite(const ServerSprite&) = delete;
    ServerSprite& operator=(const ServerSprite&) = delete;

    // Makes Image (opaque, of Qt's 32-bit RGB formats) the sprite, unless Key
    // says it is the one the server holds already. False if the server could
    // not take it (no memory for the pixmap): nothing is drawn then.
    bool SetImage(const QImage& Image, std::uint64_t Key);
    // Whether the server holds the sprite SetImage was last given with Key.
    bool HasImage(std::uint64_t Key) const { return pixmap_ && key_ == Key; }
    // One frame: Uncover filled with Fill, then the sprite copied to At.
    // Requests only, sent at once; no answer is waited for.
    void Draw(std::span<const QRect> Uncover, QRgb Fill, QPoint At);

    // The frames drawn so far.
    std::uint64_t Frames() const { return frames_; }

  private:
    ServerSprite(xcb_connection_t* Connection, std::uint32_t Window);
    void freePixmap();

    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t gc_;
    std::uint32_t pixmap_ = 0;
    QSize size_;
    std::uint64_t key_ = 0;
    QRgb fill_ = 0;
    bool fillSet_ = false;
    std::uint64_t frames_ = 0;
};

// Makes Image (opaque, of Qt's 32-bit RGB formats, as big as the window) the
// background of Window's native X11 window: the server draws it at every
// expose, and its pixels go over the connection once, so no shared memory
// (and no descriptor) is needed. False where ServerSprite::For would give
// none, or the server has no memory for it.
bool SetServerBackground(const QWindow* Window, const QImage& Image);

}  // namespace platform::host
