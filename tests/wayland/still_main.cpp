// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The main window, its circle moved and then stopped at a chosen kind of place,
// for the screenshots that compare the compositor's drawing of the circle with
// Qt's. Argument: "middle" (inside the field) or "edge" (across the field's
// left edge, which stays on the screen at a scale of 2 too). Prints
// "shown sub=1|0 left top" once the last frame is out, and again after each
// command from stdin (see below); ends at end of input.
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "platform/application.h"
#include "tests/probes.h"
#include "window/form1.h"

namespace {

void say() {
    std::printf("shown sub=%d %lld %lld\n",
                platform::TestProbe::SubsurfaceShows(*Form1->Panel1) ? 1 : 0,
                static_cast<long long>(Form1->Shape1->Left()),
                static_cast<long long>(Form1->Shape1->Top()));
    std::fflush(stdout);
}

// Says where the circle stands once no frame has been painted for a while
// longer than the compositor takes to ask for one.
void sayWhenStill() {
    auto* timer = new QTimer(QCoreApplication::instance());
    auto last = std::make_shared<std::uint64_t>(~std::uint64_t{0});
    QObject::connect(timer, &QTimer::timeout, [timer, last] {
        const std::uint64_t frames = platform::TestProbe::FrameCount(*Form1->Panel1);
        if (frames != *last) {
            *last = frames;
            return;
        }
        timer->deleteLater();
        say();
    });
    timer->start(200);
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool edge = argc > 1 && std::strcmp(argv[1], "edge") == 0;
    platform::TApplication application(argc, argv);
    application.Initialize();
    application.CreateForm(Form1);
    // Steps typed as a user would (presses only: see moving_main.cpp).
    QTimer::singleShot(0, QCoreApplication::instance(), [edge] {
        if (edge) QTest::keyPress(Form1->LabeledEdit1->Widget(), Qt::Key_Minus);
        QTest::keyPress(Form1->LabeledEdit1->Widget(), edge ? Qt::Key_6 : Qt::Key_4);
        QTest::keyPress(Form1->LabeledEdit2->Widget(), Qt::Key_2);
    });
    // Stopped, at the tick that puts the circle at the place asked for: across
    // the left edge, or well inside at even coordinates (whole device pixels
    // at a scale of 1.5 too).
    auto* watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, [watch, edge] {
        const std::int64_t left = Form1->Shape1->Left(), top = Form1->Shape1->Top();
        const bool there = (edge ? left < 0 : left >= 400) && left % 2 == 0 && top % 2 == 0;
        if (!there) return;
        watch->stop();
        Form1->Button2Click(nullptr);
        sayWhenStill();
    });
    watch->start(0);
    // Commands, one a line: "qt": a widget put on the field, hidden, makes Qt
    // paint the circle again; "narrow": the window made 460 wide, across the
    // circle; "nudge": the circle moved 2 pixels right and back, two frames.
    auto* input =
        new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(input, &QSocketNotifier::activated, [input] {
        char line[64];
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            input->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        line[n] = 0;
        if (std::strncmp(line, "narrow", 6) == 0) {
            QWidget* window = Form1->Widget()->window();
            window->resize(460, window->height());
            QTimer::singleShot(500, QCoreApplication::instance(), [] { say(); });
        } else if (std::strncmp(line, "nudge", 5) == 0) {
            const std::int64_t left = Form1->Shape1->Left();
            Form1->Shape1->SetLeft(static_cast<std::int32_t>(left + 2));
            QTimer::singleShot(300, QCoreApplication::instance(), [left] {
                Form1->Shape1->SetLeft(static_cast<std::int32_t>(left));
                sayWhenStill();
            });
        } else {
            auto* cover = new QWidget(Form1->Panel1->Widget());
            cover->hide();
            QTimer::singleShot(300, QCoreApplication::instance(), [] { say(); });
        }
    });
    return application.Run();
}
