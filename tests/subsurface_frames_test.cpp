// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Where a frame the Wayland compositor shows puts the shape's image, and where
// it is refused because the compositor's picture would not be Qt's: half
// device pixels, a clip the compositor cannot crop by or that cuts between
// device pixels, places off the surface's grid, nothing left to show.
#include "platform/subsurface_frames.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <optional>

namespace {

using platform::PlaceSubsurfaceFrame;
using platform::SubsurfaceFrameGeometry;

// The panel's client at 8, 8 of the window, 160 x 100, at Ratio device
// pixels a logical one and buffer scale Scale; a 40 x 40 logical image.
SubsurfaceFrameGeometry panel(double Ratio, int Scale, bool CanCrop = true) {
    const QPointF offset(8, 8);
    return {.Ratio = Ratio,
            .Scale = Scale,
            .Offset = offset,
            .Clip = QRectF(offset * Ratio, QSizeF(160, 100) * Ratio),
            .Image = QSize(40, 40) * Ratio,
            .CanCrop = CanCrop};
}

TEST(PlaceSubsurfaceFrame, ShownWhereItCanBeAndRefusedWhereNot) {
    struct Case {
        const char* what;
        SubsurfaceFrameGeometry geometry;
        QPointF at;
        std::optional<QRect> next, shown;  // none: refused
    } cases[] = {
        {"inside", panel(1, 1), {10, 12}, QRect(18, 20, 40, 40), QRect(18, 20, 40, 40)},
        {"across the left edge: cropped",
         panel(1, 1),
         {-5, 12},
         QRect(3, 20, 40, 40),
         QRect(8, 20, 35, 40)},
        {"across the bottom edge: cropped",
         panel(1, 1),
         {10, 80},
         QRect(18, 88, 40, 40),
         QRect(18, 88, 40, 20)},
        {"across an edge without a viewporter", panel(1, 1, false), {-5, 12}, {}, {}},
        {"wholly outside", panel(1, 1), {-45, 12}, {}, {}},
        {"far away", panel(1, 1), {1e9, 12}, {}, {}},
        {"scale 2, inside", panel(2, 2), {10, 12}, QRect(36, 40, 80, 80), QRect(36, 40, 80, 80)},
        {"scale 2, cut at a whole surface coordinate",
         panel(2, 2),
         {-5, 12},
         QRect(6, 40, 80, 80),
         QRect(16, 40, 70, 80)},
        {"scale 2, a half-pixel place", panel(2, 2), {10.25, 12}, {}, {}},
        {"scale 2, a place between surface coordinates", panel(2, 2), {10.5, 12}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto frame = PlaceSubsurfaceFrame(c.geometry, c.at);
        ASSERT_EQ(frame.has_value(), c.next.has_value());
        if (!frame) continue;
        EXPECT_EQ(frame->Next, *c.next);
        EXPECT_EQ(frame->Shown, *c.shown);
    }
}

// A clip that ends between device pixels (a panel at a half logical pixel
// at scale 1.5 would) cannot be cropped by: Qt shows part of a pixel there.
TEST(PlaceSubsurfaceFrame, AClipBetweenDevicePixelsIsNotCroppedBy) {
    SubsurfaceFrameGeometry geometry = panel(1, 1);
    geometry.Clip = QRectF(8.5, 8, 160, 100);
    EXPECT_FALSE(PlaceSubsurfaceFrame(geometry, {-5, 12}));
    // Wholly inside, the clip's edge does not matter.
    EXPECT_TRUE(PlaceSubsurfaceFrame(geometry, {10, 12}));
}

}  // namespace
