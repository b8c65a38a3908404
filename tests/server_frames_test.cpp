// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The device pixels of a frame the X server draws, against Qt's own painting:
// the server's frame (the old place filled, the shape's image copied to the
// new one) applied to Qt's picture before the move must give Qt's picture
// after it, pixel for pixel, at scales 1, 1.25, 1.5 and 2, at odd places,
// with and without the bevel and at the field's and the window's edges; and
// the frame is drawn where it can be, and refused where it cannot.
#include "platform/server_frames.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <optional>
#include <string>

#include "platform/panel.h"
#include "platform/shape.h"

namespace {

using namespace platform;

struct Figure {
    TShapeType Kind;
    int Width, Height;
};
constexpr Figure kCircle{stCircle, 65, 65};        // the program's
constexpr Figure kWideCircle{stCircle, 41, 30};    // centred at half pixels
constexpr Figure kRectangle{stRectangle, 30, 20};  // no transparent corners

constexpr QRgb kWindowColour = qRgb(255, 0, 255);

class ServerFramesTest : public testing::Test {
  protected:
    void SetUp() override {
        panel = owner.CreateComponent<TPanel>();
        panel->SetBounds(0, 0, 160, 100);
        panel->SetColor(clAqua);
        shape = owner.CreateComponent<TShape>();
        shape->SetParent(panel);
        shape->SetBrushColor(clNavy);
    }

    void setUp(const Figure& F, TBevelCut Bevel) {
        panel->SetBevelOuter(Bevel);
        shape->SetShape(F.Kind);
        figure = F;
    }

    // The frame from Old to New as the server would draw it, for the panel
    // at Offset in a window of Window, at Ratio; Sprite gets the shape's image.
    std::optional<ServerFrameRects> place(double Ratio, QPoint Offset, QSize Window, QPoint Old,
                                          QPoint New, QImage& Sprite) const {
        const TBox old = box(Old), next = box(New);
        QPointF at;
        const QImage* image = shape->Sprite(next, Ratio, at);
        if (!image) return std::nullopt;
        Sprite = *image;
        const ServerFrameGeometry geometry{.Ratio = Ratio,
                                           .Offset = Offset,
                                           .Plain = panel->Inside(),
                                           .Window = Window,
                                           .Sprite = image->size()};
        return PlaceServerFrame(geometry, shape->Figure(old), at);
    }

    // What Qt paints of the window with the shape at At: the panel through
    // its own painting at Offset, at Ratio, the rest the window's colour.
    QImage paintedByQt(double Ratio, QPoint Offset, QSize Window, QPoint At) const {
        shape->SetBounds(At.x(), At.y(), figure.Width, figure.Height);
        QImage image(QSize(Window.width(), Window.height()) * Ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(Ratio);
        image.fill(kWindowColour);
        QPainter painter(&image);
        painter.translate(Offset);
        panel->PaintArea(painter, panel->Widget()->rect());
        painter.end();
        image.setDevicePixelRatio(1);
        return image;
    }

    // Empty if the server's frame over Qt's picture of Old gives Qt's picture
    // of New; else where and how not.
    std::string mismatch(double Ratio, QPoint Offset, QSize Window, QPoint Old, QPoint New,
                         const ServerFrameRects& Frame, const QImage& Sprite) const {
        QImage byServer = paintedByQt(Ratio, Offset, Window, Old);
        const QImage byQt = paintedByQt(Ratio, Offset, Window, New);
        const QColor fill = ToQColor(panel->Color(), panel->Widget()->palette());
        QPainter painter(&byServer);
        painter.fillRect(Frame.Old, fill);
        painter.drawImage(Frame.Next.topLeft(), ComposeServerImage(Sprite, fill));
        painter.end();
        for (int y = 0; y < byQt.height(); ++y)
            for (int x = 0; x < byQt.width(); ++x)
                if (byServer.pixel(x, y) != byQt.pixel(x, y))
                    return "device pixel " + std::to_string(x) + "," + std::to_string(y) +
                           ": server " + QColor(byServer.pixel(x, y)).name().toStdString() +
                           ", Qt " + QColor(byQt.pixel(x, y)).name().toStdString();
        // What Qt paints anew later, in the client's pixels, covers both places.
        const QRectF client((QPointF(Frame.Client.topLeft()) + Offset) * Ratio,
                            QSizeF(Frame.Client.size()) * Ratio);
        if (!client.contains(QRectF(Frame.Old)) || !client.contains(QRectF(Frame.Next)))
            return "the client area does not hold both places";
        return {};
    }

    TBox box(QPoint At) const {
        return {At.x(), At.y(), std::int64_t{At.x()} + figure.Width,
                std::int64_t{At.y()} + figure.Height};
    }

    TComponent owner{nullptr};
    TPanel* panel = nullptr;
    TShape* shape = nullptr;
    Figure figure = kCircle;
};

// Where the frame is drawn and where it is refused. The panel is 160 x 100;
// its plain fill within the bevel is 1..158 x 1..98, and the server draws a
// device pixel clear of the fill's edge.
TEST_F(ServerFramesTest, DrawnWhereItCanBeAndRefusedWhereNot) {
    const QSize window(200, 140);
    struct Case {
        const char* what;
        double ratio;
        QPoint offset;
        TBevelCut bevel;
        Figure figure;
        QPoint old, next;
        bool drawn;
        QSize window;
    } cases[] = {
        {"inside", 1, {8, 8}, bvRaised, kCircle, {10, 10}, {12, 13}, true, window},
        {"a pixel clear of the bevel", 1, {8, 8}, bvRaised, kCircle, {2, 2}, {3, 3}, true, window},
        {"was next to the bevel", 1, {8, 8}, bvRaised, kCircle, {1, 2}, {2, 2}, false, window},
        {"goes next to the bevel", 1, {8, 8}, bvRaised, kCircle, {2, 2}, {2, 1}, false, window},
        {"clear of the far bevel", 1, {8, 8}, bvRaised, kCircle, {93, 33}, {92, 33}, true, window},
        {"was next to the far bevel",
         1,
         {8, 8},
         bvRaised,
         kCircle,
         {94, 10},
         {93, 10},
         false,
         window},
        {"goes next to the bottom bevel",
         1,
         {8, 8},
         bvRaised,
         kCircle,
         {10, 33},
         {10, 34},
         false,
         window},
        {"no bevel: the edge pixel is fill",
         1,
         {8, 8},
         bvNone,
         kCircle,
         {2, 2},
         {1, 1},
         true,
         window},
        {"no bevel: next to the edge", 1, {8, 8}, bvNone, kCircle, {1, 1}, {0, 1}, false, window},
        {"outside the field", 1, {8, 8}, bvRaised, kCircle, {-40, 10}, {-38, 10}, false, window},
        {"the window cuts the field",
         1,
         {8, 8},
         bvRaised,
         kCircle,
         {35, 10},
         {34, 10},
         true,
         {108, 140}},
        {"crosses the window's edge",
         1,
         {8, 8},
         bvRaised,
         kCircle,
         {36, 10},
         {35, 10},
         false,
         {108, 140}},
        {"beyond X11's coordinates",
         2,
         {16400, 8},
         bvRaised,
         kCircle,
         {10, 10},
         {12, 12},
         false,
         {16600, 140}},
        {"scale 2, a place in half pixels",
         2,
         {8, 8},
         bvRaised,
         kWideCircle,
         {10, 10},
         {12, 12},
         true,
         window},
        {"scale 2, next to the bevel", 2, {8, 8}, bvRaised, kCircle, {2, 2}, {1, 2}, false, window},
        {"scale 1, a place in half pixels",
         1,
         {8, 8},
         bvRaised,
         kWideCircle,
         {10, 10},
         {12, 12},
         false,
         window},
        {"scale 1.5, whole", 1.5, {8, 8}, bvRaised, kCircle, {10, 10}, {12, 12}, true, window},
        {"scale 1.5, from a part pixel",
         1.5,
         {8, 8},
         bvRaised,
         kCircle,
         {11, 11},
         {12, 12},
         true,
         window},
        {"scale 1.5, to a part pixel",
         1.5,
         {8, 8},
         bvRaised,
         kCircle,
         {10, 10},
         {11, 12},
         false,
         window},
        {"scale 1.5, odd offset", 1.5, {9, 7}, bvRaised, kCircle, {10, 10}, {11, 13}, true, window},
        {"scale 1.25, whole", 1.25, {8, 8}, bvRaised, kRectangle, {12, 12}, {16, 16}, true, window},
        {"scale 1.25, to a part pixel",
         1.25,
         {8, 8},
         bvRaised,
         kRectangle,
         {12, 12},
         {14, 16},
         false,
         window},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUp(c.figure, c.bevel);
        QImage sprite;
        const std::optional<ServerFrameRects> frame =
            place(c.ratio, c.offset, c.window, c.old, c.next, sprite);
        EXPECT_EQ(frame.has_value(), c.drawn);
        if (frame && c.drawn) {
            EXPECT_EQ(mismatch(c.ratio, c.offset, c.window, c.old, c.next, *frame, sprite), "");
        }
    }
}

// Every frame the server would draw, near each edge of the field and in the
// middle, moving every way, gives Qt's picture.
TEST_F(ServerFramesTest, EveryDrawnFrameIsQtsPicture) {
    const QSize window(180, 120);
    const QPoint moves[] = {{1, 1}, {-3, 2}, {7, -5}, {-40, 30}};
    for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
        int drawn = 0;
        for (const QPoint offset : {QPoint(8, 8), QPoint(9, 7)})
            for (const TBevelCut bevel : {bvRaised, bvNone})
                for (const Figure& f : {kCircle, kWideCircle, kRectangle}) {
                    setUp(f, bevel);
                    const int farX = 160 - f.Width, farY = 100 - f.Height;
                    std::vector<QPoint> places;
                    for (int d = -2; d <= 3; ++d) {
                        places.emplace_back(d, 20 + d);
                        places.emplace_back(farX + d, 20 - d);
                        places.emplace_back(30 + d, d);
                        places.emplace_back(25 - d, farY + d);
                        places.emplace_back(40 + d, 30 - d);
                    }
                    for (const QPoint at : places)
                        for (const QPoint move : moves) {
                            QImage sprite;
                            const std::optional<ServerFrameRects> frame =
                                place(ratio, offset, window, at, at + move, sprite);
                            if (!frame) continue;
                            ++drawn;
                            const std::string wrong =
                                mismatch(ratio, offset, window, at, at + move, *frame, sprite);
                            ASSERT_EQ(wrong, "")
                                << "scale " << ratio << ", field at " << offset.x() << ","
                                << offset.y() << ", bevel " << static_cast<int>(bevel)
                                << ", figure " << f.Width << "x" << f.Height << ", from " << at.x()
                                << "," << at.y() << " by " << move.x() << "," << move.y();
                        }
                }
        // Places in the middle are drawn at every scale (at 1.25 and 1.5
        // only those on whole device pixels).
        EXPECT_GT(drawn, 20) << "scale " << ratio;
    }
}

}  // namespace
