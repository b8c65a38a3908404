// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The same window written directly against Qt Widgets in the usual way, as the
// yardstick for the benchmark: a QTimer with Qt::PreciseTimer, an opaque field
// widget that repaints the changed rectangle (old box and new), buttons, edits
// and labels.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "../probe.h"

namespace {

// Bounces a circle inside a field, with buttons and edits to start, stop and tune it. The circle's
// box is shared between the timer handler in main, which moves it, and paintEvent, which draws it
// later, when Qt delivers the update. The steps live in main and are filled by the edits'
// handlers, so these must be connected before the first texts are set.
class Field : public QWidget {
  public:
    using QWidget::QWidget;
    QRect circle{256, 288, 65, 65};

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        // Covers the whole field whatever the event asks for; Qt clips the painter to the region
        // being updated.
        p.fillRect(r, QColor(0, 255, 255));
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(Qt::black);
        p.setBrush(QColor(0, 0, 128));
        // A one-pixel outline reaches one pixel beyond the rectangle it is given, so 64 by 64 is
        // passed to stay inside the 65 by 65 box that is updated.
        p.drawEllipse(circle.adjusted(0, 0, -1, -1));
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8("Тиволан"));
    window.setGeometry(292, 173, 732, 479);

    auto* field = new Field(&window);
    // The field paints every pixel of itself: nothing under it needs painting first.
    field->setAttribute(Qt::WA_OpaquePaintEvent);
    field->setGeometry(8, 8, 705, 385);
    auto* start = new QPushButton(QString::fromUtf8("Пуск"), &window);
    start->setGeometry(8, 416, 75, 25);
    auto* stop = new QPushButton(QString::fromUtf8("Стоп"), &window);
    stop->setGeometry(96, 416, 75, 25);
    const char* labels[] = {"Шаг по вертикали", "Шаг по горизонтали", "Шаг по времени"};
    QLineEdit* edits[3];
    for (int i = 0; i < 3; ++i) {
        edits[i] = new QLineEdit(&window);
        edits[i]->setGeometry(224 + 112 * i, 416, 97, 21);
        auto* label = new QLabel(QString::fromUtf8(labels[i]), &window);
        label->setGeometry(224 + 112 * i, 400, 110, 13);
    }

    int stepX = 0, stepY = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(5);
    bench::Probe probe(field);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        probe.tick();
        QRect& c = field->circle;
        const QRect old = c;
        // The turn is tested before the move, so the circle may pass the edge for a tick: at width
        // 705 and step 3, left 639 goes to 642 (642 + 65 = 707), and the next tick turns it back
        // to 639.
        if (c.left() <= 0 || c.left() + c.width() >= field->width()) stepX = -stepX;
        if (c.top() <= 0 || c.top() + c.height() >= field->height()) stepY = -stepY;
        c.translate(stepX, stepY);
        if (c != old) field->update(old.united(c));
    });
    QObject::connect(start, &QPushButton::clicked, [&] { timer.start(); });
    QObject::connect(stop, &QPushButton::clicked, [&] { timer.stop(); });
    // toInt() gives 0 for text that is not a number, so an emptied edit stops the movement along
    // its axis.
    QObject::connect(edits[0], &QLineEdit::textChanged,
                     [&](const QString& t) { stepX = t.toInt(); });
    QObject::connect(edits[1], &QLineEdit::textChanged,
                     [&](const QString& t) { stepY = t.toInt(); });
    QObject::connect(edits[2], &QLineEdit::textChanged,
                     [&](const QString& t) { timer.setInterval(t.toInt()); });

    const auto [x, y] = bench::Probe::steps();
    edits[0]->setText(QString::number(x));
    edits[1]->setText(QString::number(y));
    edits[2]->setText(QString::number(bench::intervalMs()));
    timer.start();
    window.show();
    return app.exec();
}
