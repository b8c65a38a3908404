// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "x11/server_sprite.h"

#include <xcb/xcb.h>

#include <QImage>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "display/display.h"

namespace platform::host {

namespace {

// Whether Window's pixels, as the server stores them, are Qt's RGB32 bytes.
bool pixelsAsQtLaysThemOut(xcb_connection_t* c, xcb_window_t Window) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    // xcb_put_image sends the pixel bytes just as they lie in memory, so the server has to read
    // them least significant byte first: on a little-endian host the pixel 0xff112233 lies as 33
    // 22 11 ff.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, Window), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, Window), nullptr);
    // Either reply is null when its request failed, for instance because the window is gone; that
    // counts as no fit.
    bool fits = attributes && geometry && geometry->depth == 24;
    const xcb_visualid_t visual = attributes ? attributes->visual : 0;
    std::free(attributes);
    std::free(geometry);
    if (!fits) return false;
    bool found = false;
    // Depth 24 alone does not say how a pixel is stored, as some servers pack it in 3 bytes. With
    // 32 bits a pixel and rows padded to 32 bits, a row is exactly width * 4 bytes, the same as in
    // a 32-bit QImage.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) found = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    if (!found) return false;
    // The window's attributes give only a visual's id; its masks have to be looked up in the lists
    // that the setup holds for each screen and depth.
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != 24) continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       v.data->red_mask == 0xff0000 && v.data->green_mask == 0x00ff00 &&
                       v.data->blue_mask == 0x0000ff && v.data->bits_per_rgb_value == 8;
            }
        }
    }
    return false;
}

// Image's pixels into Drawable (24 bits deep, as big as Image) over the
// connection, in bands each well within the server's largest request.
void putImage(xcb_connection_t* c, xcb_drawable_t Drawable, xcb_gcontext_t Gc,
              const QImage& Image) {
    // The server states its limit in units of 4 bytes; 64 bytes are kept free for the request's
    // own header. A limit of 65535 units gives 262140 - 64 = 262076 bytes, so an image 1920 pixels
    // wide (7680 bytes a row) goes in bands of 34 rows.
    const std::uint64_t maxBytes =
        std::min<std::uint64_t>(std::uint64_t{xcb_get_maximum_request_length(c)} * 4,
                                std::uint64_t{1} << 24) -
        64;
    const auto width = static_cast<std::uint16_t>(Image.width());
    const auto rowBytes = static_cast<std::uint32_t>(Image.bytesPerLine());
    // At least one row, since a step of 0 would keep the loop below from ever ending.
    const int rowsPerBand = std::max<int>(1, static_cast<int>(maxBytes / rowBytes));
    for (int y = 0; y < Image.height(); y += rowsPerBand) {
        const int rows = std::min(rowsPerBand, Image.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, Drawable, Gc, width,
                      static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, 24,
                      rowBytes * static_cast<std::uint32_t>(rows), Image.constScanLine(y));
    }
}

}  // namespace

bool SetServerBackground(const QWindow* Window, const QImage& Image) {
    xcb_connection_t* c = X11Connection();
    const xcb_window_t window = X11Window(Window);
    // The cheap tests come first: the layout check waits for replies from the server and needs a
    // connection and a window.
    if (!c || !window || Image.isNull() || Image.depth() != 32 || !pixelsAsQtLaysThemOut(c, window))
        return false;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The checked form waits for the server's verdict, so a lack of memory is known here, before
    // any pixels are sent to a pixmap that does not exist.
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_create_pixmap_checked(c, 24, pixmap, window,
                                         static_cast<std::uint16_t>(Image.width()),
                                         static_cast<std::uint16_t>(Image.height())))) {
        std::free(error);
        return false;
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t noExposures[] = {0};
    xcb_create_gc(c, gc, pixmap, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    putImage(c, pixmap, gc, Image);
    xcb_free_gc(c, gc);
    // The window keeps the pixmap as its background; the id can go.
    const std::uint32_t background[] = {pixmap};
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, background);
    xcb_free_pixmap(c, pixmap);
    // A new background does not repaint what is already shown; clearing does. Width and height 0
    // reach to the window's far edges, and the first 0 asks for no Expose events.
    xcb_clear_area(c, 0, window, 0, 0, 0, 0);
    xcb_flush(c);
    return true;
}

std::unique_ptr<ServerSprite> ServerSprite::For(const QWindow* Window) {
    xcb_connection_t* c = X11Connection();
    const xcb_window_t window = X11Window(Window);
    if (!c || !window || !pixelsAsQtLaysThemOut(c, window)) return nullptr;
    return std::unique_ptr<ServerSprite>(new ServerSprite(c, window));
}

ServerSprite::ServerSprite(xcb_connection_t* Connection, std::uint32_t Window)
    : connection_(Connection), window_(Window), gc_(xcb_generate_id(Connection)) {
    // No GraphicsExpose events: the source is a whole pixmap, never obscured.
    const std::uint32_t values[] = {0};
    // One context serves both the window and the pixmaps, which X allows because they share a root
    // and a depth of 24.
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, values);
}

ServerSprite::~ServerSprite() {
    // Qt's connection may be gone already, with everything made on it.
    if (X11Connection() != connection_) return;
    freePixmap();
    xcb_free_gc(connection_, gc_);
    xcb_flush(connection_);
}

// A pixmap_ of 0 means that no sprite is held: SetImage, HasImage and Draw all test it, so key_
// may take any value, 0 included.
void ServerSprite::freePixmap() {
    if (pixmap_) xcb_free_pixmap(connection_, pixmap_);
    pixmap_ = 0;
    key_ = 0;
}

bool ServerSprite::SetImage(const QImage& Image, std::uint64_t Key) {
    // The pixels are not compared, so a caller that changes them without changing Key or the size
    // keeps the old sprite.
    if (pixmap_ && Key == key_ && Image.size() == size_) return true;
    // The old pixmap goes first: the server need not hold two at once, and after a failure below
    // Draw does nothing rather than show a stale image.
    freePixmap();
    if (Image.isNull() || Image.depth() != 32) return false;
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    const auto width = static_cast<std::uint16_t>(Image.width());
    const auto height = static_cast<std::uint16_t>(Image.height());
    if (xcb_generic_error_t* error = xcb_request_check(
            connection_,
            xcb_create_pixmap_checked(connection_, 24, pixmap, window_, width, height))) {
        std::free(error);
        return false;
    }
    putImage(connection_, pixmap, gc_, Image);
    pixmap_ = pixmap;
    size_ = Image.size();
    key_ = Key;
    return true;
}

void ServerSprite::Draw(std::span<const QRect> Uncover, QRgb Fill, QPoint At) {
    if (!pixmap_) return;
    if (!Uncover.empty()) {
        // fillSet_ makes the first colour go out even if it equals fill_'s initial 0; after that,
        // only a change costs a request.
        if (!fillSet_ || Fill != fill_) {
            // The alpha byte is dropped, as the visual has only 24 bits of colour: 0xff336699
            // becomes 0x336699.
            const std::uint32_t foreground[] = {Fill & 0xffffffu};
            xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, foreground);
            fill_ = Fill;
            fillSet_ = true;
        }
        // A box less another is at most four rectangles: sent a few at a time.
        xcb_rectangle_t rectangles[8];
        std::uint32_t n = 0;
        for (std::size_t i = 0; i < Uncover.size(); ++i) {
            const QRect& r = Uncover[i];
            rectangles[n++] = {static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                               static_cast<std::uint16_t>(r.width()),
                               static_cast<std::uint16_t>(r.height())};
            // Sent when the array is full or the last rectangle is in: 10 rectangles go as 8 and
            // then 2.
            if (n == std::size(rectangles) || i + 1 == Uncover.size()) {
                xcb_poly_fill_rectangle(connection_, window_, gc_, n, rectangles);
                n = 0;
            }
        }
    }
    // The copy follows the fill, so where Uncover overlaps the sprite's new place the sprite ends
    // up on top.
    xcb_copy_area(connection_, pixmap_, window_, gc_, 0, 0, static_cast<std::int16_t>(At.x()),
                  static_cast<std::int16_t>(At.y()), static_cast<std::uint16_t>(size_.width()),
                  static_cast<std::uint16_t>(size_.height()));
    xcb_flush(connection_);
    ++frames_;
}

}  // namespace platform::host
