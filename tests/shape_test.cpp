// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A shape on a panel, as its parent paints it: each figure, colour, outline
// and box compared pixel for pixel with the same figure painted directly with
// QPainter; and a shape changed after it was painted paints the change.
#include "platform/shape.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <functional>

#include "platform/form.h"
#include "platform/panel.h"
#include "test_support.h"

namespace {

using namespace platform;

// The figure as QPainter paints it on its own, aliased, in a box of Width x
// Height filled with Ground: a circle in the square of the shorter side,
// centred; the outline inside the box, as thick on every side.
QImage direct(TShapeType Shape, int Width, int Height, QColor Brush, QColor Pen, int PenWidth,
              QColor Ground) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Ground);
    QPainter painter(&image);
    const int side = std::min(Width, Height);
    const QRect box = Shape == stCircle ? QRect((Width - side) / 2, (Height - side) / 2, side, side)
                                        : QRect(0, 0, Width, Height);
    painter.setBrush(Brush);
    painter.setPen(PenWidth > 0 ? QPen(Pen, PenWidth) : QPen(Qt::NoPen));
    // A one-pixel pen covers one pixel more right and down; a wider one is
    // centred on the edge.
    const QRectF figure = PenWidth > 1    ? QRectF(box).adjusted(PenWidth / 2.0, PenWidth / 2.0,
                                                                 -PenWidth / 2.0, -PenWidth / 2.0)
                          : PenWidth == 1 ? QRectF(box).adjusted(0, 0, -1, -1)
                                          : QRectF(box);
    if (Shape == stCircle)
        painter.drawEllipse(figure);
    else
        painter.drawRect(figure);
    return image;
}

class ShapeTest : public testing::Test {
  protected:
    void SetUp() override {
        form = owner.CreateComponent<TForm>();
        form->SetBounds(0, 0, 300, 200);
        panel = form->CreateComponent<TPanel>();
        panel->SetParent(form);
        panel->SetBounds(10, 10, 200, 150);
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clAqua);
        shape = form->CreateComponent<TShape>();
        shape->SetParent(panel);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    }

    // The shape's box as the panel shows it once it has shown Want: a change
    // reaches the screen with the next frame. Whatever it shows after 2 s.
    QImage shownAs(const QImage& Want) {
        test_support::waitFor([&] { return shown() == Want; }, 2000);
        return shown();
    }
    // What the window shows: the screen's picture of it, not a fresh paint.
    QImage shown() {
        const QPoint at =
            panel->Widget()->mapTo(form->Widget(), QPoint(shape->Left(), shape->Top()));
        return QGuiApplication::primaryScreen()
            ->grabWindow(form->Widget()->winId(), at.x(), at.y(), shape->Width(), shape->Height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    TComponent owner{nullptr};
    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TShape* shape = nullptr;
};

TEST_F(ShapeTest, PaintsAsQPainterPaintsTheFigure) {
    const QColor aqua(0, 255, 255);
    struct Case {
        TShapeType shape;
        int width, height;
        TColor brush, pen;
        int penWidth;
    } cases[] = {
        {stCircle, 40, 40, clNavy, clBlack, 1},    {stCircle, 80, 40, clNavy, clBlack, 1},
        {stCircle, 40, 80, clNavy, clBlack, 1},    {stCircle, 40, 40, clWhite, clNavy, 3},
        {stCircle, 80, 40, clNavy, clWhite, 0},    {stCircle, 41, 41, clBlack, clWhite, 2},
        {stRectangle, 40, 40, clNavy, clBlack, 1}, {stRectangle, 80, 40, clWhite, clNavy, 3},
        {stRectangle, 80, 40, clNavy, clBlack, 0},
    };
    const QPalette& palette = panel->Widget()->palette();
    for (const Case& c : cases) {
        shape->SetBounds(50, 30, c.width, c.height);
        shape->SetShape(c.shape);
        shape->SetBrushColor(c.brush);
        shape->SetPenColor(c.pen);
        shape->SetPenWidth(c.penWidth);
        const QImage want = direct(c.shape, c.width, c.height, ToQColor(c.brush, palette),
                                   ToQColor(c.pen, palette), c.penWidth, aqua);
        EXPECT_EQ(shownAs(want), want) << (c.shape == stCircle ? "circle " : "rectangle ")
                                       << c.width << "x" << c.height << " pen " << c.penWidth;
    }
}

// Each change after a paint is seen in the next one: the cached figure is
// drawn again for it.
TEST_F(ShapeTest, AChangeAfterAPaintIsPainted) {
    const QColor navy = ToQColor(clNavy, panel->Widget()->palette()), aqua(0, 255, 255);
    shape->SetShape(stCircle);
    shape->SetBounds(50, 30, 40, 40);
    shape->SetBrushColor(clNavy);
    const QImage first = direct(stCircle, 40, 40, navy, Qt::black, 1, aqua);
    ASSERT_EQ(shownAs(first), first);
    struct Step {
        const char* what;
        std::function<void()> change;
        QImage want;
    } steps[] = {
        {"brush", [&] { shape->SetBrushColor(clWhite); },
         direct(stCircle, 40, 40, Qt::white, Qt::black, 1, aqua)},
        {"pen", [&] { shape->SetPenColor(clNavy); },
         direct(stCircle, 40, 40, Qt::white, navy, 1, aqua)},
        {"pen width", [&] { shape->SetPenWidth(4); },
         direct(stCircle, 40, 40, Qt::white, navy, 4, aqua)},
        {"box", [&] { shape->SetBounds(50, 30, 80, 40); },
         direct(stCircle, 80, 40, Qt::white, navy, 4, aqua)},
        {"figure", [&] { shape->SetShape(stRectangle); },
         direct(stRectangle, 80, 40, Qt::white, navy, 4, aqua)},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(shownAs(step.want), step.want) << step.what;
    }
}

}  // namespace
