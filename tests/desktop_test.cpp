// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// What a desktop user expects of the window beyond its layout: Qt's own texts in
// the user's language, the same layout and crisp pixels at any scale factor,
// and names that assistive technology can read.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "form1_fixture.h"
#include "motion/bounce.h"
#include "test_support.h"
#include "window/form1.h"

namespace {

class DesktopTest : public Form1Fixture {
  protected:
    void SetUp() override {
        Form1Fixture::SetUp();
        show();
    }
};

bool hasCyrillic(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return true;
    return false;
}

// Run with LANG=ru_RU.UTF-8 (see tests/CMakeLists.txt).
TEST_F(DesktopTest, QtOwnTextsFollowTheUsersLanguage) {
    if (QLocale::system().language() != QLocale::Russian) GTEST_SKIP() << "not run in Russian";
    EXPECT_TRUE(hasCyrillic(QCoreApplication::translate("QLineEdit", "&Undo")))
        << QCoreApplication::translate("QLineEdit", "&Undo").toStdString();
    EXPECT_TRUE(hasCyrillic(QCoreApplication::translate("QLineEdit", "Select All")));
    // Russian keeps "OK" as it is; the other standard buttons are translated.
    QMessageBox box(QMessageBox::Critical, "", "", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(hasCyrillic(box.button(QMessageBox::Cancel)->text()))
        << box.button(QMessageBox::Cancel)->text().toStdString();
}

// Run at QT_SCALE_FACTOR 1, 1.5 and 2 (see tests/CMakeLists.txt).
TEST_F(DesktopTest, SameLayoutAndCrispPixelsAtAnyScale) {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const double scale = factor ? std::atof(factor) : 1.0;
    EXPECT_DOUBLE_EQ(form->Widget()->devicePixelRatioF(), scale);
    EXPECT_EQ(form->Panel1->Widget()->geometry(), QRect(8, 8, 705, 385));
    EXPECT_EQ(form->LabeledEdit3->Widget()->geometry(), QRect(448, 416, 97, 21));

    const QImage image = form->Panel1->Widget()->grab().toImage();
    ASSERT_EQ(image.width(), static_cast<int>(std::ceil(705 * scale)));
    const auto at = [&](double x, double y) {
        return image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    const QRgb aqua = qRgb(0, 255, 255), navy = qRgb(0, 0, 128), black = qRgb(0, 0, 0);
    EXPECT_EQ(at(288.5, 320.5), navy) << "the circle's centre";
    EXPECT_EQ(at(100, 100), aqua) << "the field";
    EXPECT_EQ(at(288.5, 288.2), black) << "the outline at the top";
    // Painted at the device's resolution, not scaled up: the circle's box holds
    // the three colours and no blend of them.
    std::set<QRgb> colours;
    for (int y = static_cast<int>(288 * scale); y < static_cast<int>(353 * scale); ++y)
        for (int x = static_cast<int>(256 * scale); x < static_cast<int>(321 * scale); ++x)
            colours.insert(image.pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(colours, (std::set<QRgb>{aqua, navy, black}));

    // The bounce rule works in the layout's pixels whatever the scale.
    form->Shape1->SetBounds(636, 100, 65, 65);
    StepX = 5;
    form->Timer1Timer(form->Timer1);
    form->Timer1Timer(form->Timer1);
    EXPECT_EQ(form->Shape1->Left(), 636);
    EXPECT_EQ(StepX, -5);
}

// Run at QT_SCALE_FACTOR 1, 1.5 and 2: the circle's outline is one line of a
// whole number of device pixels, as thick on every side, and the circle is the
// same mirrored left to right and top to bottom.
TEST_F(DesktopTest, EvenOutlineAtAnyScale) {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const double scale = factor ? std::atof(factor) : 1.0;
    const QImage image = form->Panel1->Widget()->grab().toImage();
    const auto black = [&](int x, int y) {
        return (image.pixel(x, y) | 0xFF000000u) == qRgb(0, 0, 0);
    };
    // The outline's extent inside the circle's box, in device pixels.
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int y = static_cast<int>(288 * scale); y < static_cast<int>(353 * scale); ++y)
        for (int x = static_cast<int>(256 * scale); x < static_cast<int>(321 * scale); ++x)
            if (black(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_LE(left, right) << "no outline";
    // Inscribed in its 65 x 65 box: as wide and high as the box, to a pixel.
    EXPECT_LT(std::abs(right - left + 1 - 65 * scale), 1.0) << "across: " << right - left + 1;
    EXPECT_LT(std::abs(bottom - top + 1 - 65 * scale), 1.0) << "down: " << bottom - top + 1;
    const int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
    const auto run = [&](int x, int y, int dx, int dy) {
        int n = 0;
        while (black(x + n * dx, y + n * dy)) ++n;
        return n;
    };
    const int expected = std::max(1, static_cast<int>(std::lround(scale)));
    EXPECT_EQ(run(left, middleY, 1, 0), expected) << "left";
    EXPECT_EQ(run(right, middleY, -1, 0), expected) << "right";
    EXPECT_EQ(run(middleX, top, 0, 1), expected) << "top";
    EXPECT_EQ(run(middleX, bottom, 0, -1), expected) << "bottom";
    int asymmetric = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (black(x, y) != black(left + right - x, y) ||
                black(x, y) != black(x, top + bottom - y))
                ++asymmetric;
    EXPECT_EQ(asymmetric, 0) << "pixels of the outline without their mirror image";
}

TEST_F(DesktopTest, AssistiveTechnologyReadsLabelsAndCaptions) {
    struct {
        QWidget* widget;
        const char* name;
    } expected[] = {{form->LabeledEdit1->Widget(), "Шаг по вертикали"},
                    {form->LabeledEdit2->Widget(), "Шаг по горизонтали"},
                    {form->LabeledEdit3->Widget(), "Шаг по времени"},
                    {form->Button1->Widget(), "Пуск"},
                    {form->Button2->Widget(), "Стоп"}};
    for (const auto& e : expected) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(e.widget);
        ASSERT_NE(face, nullptr) << e.name;
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(e.name));
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->LabeledEdit1->Widget())->role(),
              QAccessible::EditableText);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->Button1->Widget())->role(),
              QAccessible::Button);
    // The main window is announced as a window, titled with its caption.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form->Widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QString::fromUtf8("Тиволан"));
}

}  // namespace
