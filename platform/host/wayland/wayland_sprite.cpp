// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The window's wl_surface and Qt's wl_display come from Qt's platform native
// interface ("surface", "wl_display", "compositor"), the way Qt's Wayland
// plugin has answered for them from Qt 5 to Qt 6.8; QPlatformNativeInterface
// is a QPA header (qt6-base-private-dev), so the build is tied to the Qt
// release it was made with, as Debian's packages of it are. Qt 6.4 has no
// public interface to the surface at all, and 6.5-6.8 only a private one
// (QNativeInterface::Private::QWaylandWindow). Gated on the releases whose
// answers were read: elsewhere the program paints the frames with Qt.
#include "wayland/wayland_sprite.h"

#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <cmath>
#include <utility>

#include "display/display.h"
#include "wayland/wayland_decorations.h"
#include "wayland/wayland_subsurface.h"

namespace platform::host {

namespace {

#define TIVOLAN_SUBSURFACE_QT \
    (QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 9, 0))

// The module's functions, looked up once.
struct Api {
    decltype(&tivolan_subsurface_create) create;
    decltype(&tivolan_subsurface_destroy) destroy;
    decltype(&tivolan_subsurface_can_crop) canCrop;
    decltype(&tivolan_subsurface_set_image) setImage;
    decltype(&tivolan_subsurface_show) show;
    decltype(&tivolan_subsurface_hide) hide;
};

template <class F>
F symbol(const char* Name) {
    return reinterpret_cast<F>(WaylandModuleSymbol(Name));
}

// Null where the module or one of its functions cannot be had. Looked up
// once: the module is the same whenever asked (see WaylandModuleSymbol).
const Api* api() {
    static const Api functions{symbol<decltype(Api::create)>("tivolan_subsurface_create"),
                               symbol<decltype(Api::destroy)>("tivolan_subsurface_destroy"),
                               symbol<decltype(Api::canCrop)>("tivolan_subsurface_can_crop"),
                               symbol<decltype(Api::setImage)>("tivolan_subsurface_set_image"),
                               symbol<decltype(Api::show)>("tivolan_subsurface_show"),
                               symbol<decltype(Api::hide)>("tivolan_subsurface_hide")};
    static const bool whole = functions.create && functions.destroy && functions.canCrop &&
                              functions.setImage && functions.show && functions.hide;
    return whole ? &functions : nullptr;
}

void* windowSurface([[maybe_unused]] QWindow* Window) {
#if TIVOLAN_SUBSURFACE_QT
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !Window->handle()) return nullptr;
    return native->nativeResourceForWindow(QByteArrayLiteral("surface"), Window);
#else
    return nullptr;
#endif
}

// Whether a frame of the sprites waits for the compositor, and what to call then.
bool framePending = false;
std::function<void()> onFrame;

void frameDone(void*) {
    framePending = false;
    if (std::function<void()> done = std::exchange(onFrame, {})) done();
}

}  // namespace

std::unique_ptr<WaylandSprite> WaylandSprite::For(QWindow* Window) {
#if TIVOLAN_SUBSURFACE_QT
    if (!Window || !OnWayland() || !Window->handle()) return nullptr;
    void* surface = windowSurface(Window);
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* display = QtWaylandDisplay();
    void* compositor = native->nativeResourceForIntegration(QByteArrayLiteral("compositor"));
    // Qt's pixels per surface coordinate: the buffer scale it gives the surface.
    const qreal ratio = Window->handle()->devicePixelRatio();
    const long scale = std::lround(ratio);
    if (!surface || !display || !compositor || scale < 1 || scale > 8 ||
        std::abs(ratio - static_cast<qreal>(scale)) > 1e-9)
        return nullptr;
    const Api* functions = api();
    tivolan_subsurface* made =
        functions ? functions->create(display, compositor, surface) : nullptr;
    if (!made) return nullptr;
    return std::unique_ptr<WaylandSprite>(
        new WaylandSprite(made, surface, ratio, static_cast<int>(scale)));
#else
    (void)Window;
    return nullptr;
#endif
}

WaylandSprite::WaylandSprite(tivolan_subsurface* Subsurface, void* Surface, qreal Ratio, int Scale)
    : subsurface_(Subsurface), surface_(Surface), ratio_(Ratio), scale_(Scale) {}

WaylandSprite::~WaylandSprite() {
    api()->destroy(subsurface_);
    // Its frame callback went with it: the frame it waited for is over.
    if (framePending && onFrame)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { frameDone(nullptr); }, Qt::QueuedConnection);
}

bool WaylandSprite::Fits(QWindow* Window) const {
    return Window && Window->handle() && Window->handle()->devicePixelRatio() == ratio_ &&
           windowSurface(Window) == surface_;
}

bool WaylandSprite::CanCrop() const { return api()->canCrop(subsurface_) != 0; }

bool WaylandSprite::SetImage(const QImage& Image, std::uint64_t Key) {
    if (HasImage(Key)) return true;
    key_ = 0;
    if (Image.format() != QImage::Format_ARGB32_Premultiplied) return false;
    if (!api()->setImage(subsurface_, Image.constBits(), Image.width(), Image.height(),
                         static_cast<int>(Image.bytesPerLine()), scale_))
        return false;
    key_ = Key;
    return true;
}

void WaylandSprite::Show(QPoint At, const QRect& Crop, bool Atomic) {
    framePending = true;
    api()->show(subsurface_, At.x() / scale_, At.y() / scale_, Crop.x() / scale_, Crop.y() / scale_,
                Crop.width() / scale_, Crop.height() / scale_, Atomic ? 1 : 0, frameDone, nullptr);
}

void WaylandSprite::Hide() { api()->hide(subsurface_); }

bool WhenSpriteFrameDone(std::function<void()> Done) {
    if (!framePending) return false;
    onFrame = std::move(Done);
    return true;
}

}  // namespace platform::host
