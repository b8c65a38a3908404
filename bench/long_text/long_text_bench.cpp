// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Long text in the focused first edit: pastes TIVOLAN_TEXT_MB megabytes of
// digits through the clipboard, then counts ticks for 3 s with the circle
// moving at 5 ms while keys go to the edit every 20 ms (End, Home, a digit,
// Backspace); then types one digit over the whole text, and pastes and
// replaces it twice more. Prints paste time, keys and ticks, resident and
// peak memory, and what stays resident after the replacements. Last, what
// word moves cost in one run of digits of 1 k characters and of the size
// measured: Ctrl+Left and Ctrl+Right across all of it, and a double click
// selecting all of it, each with the paint after it (median of 21).
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/application.h"
#include "platform/line_edit.h"
#include "window/form1.h"

namespace {

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// The median time of Event, in milliseconds, with the events it leaves.
template <class Event>
double medianMs(Event&& Run) {
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        Run();
        QApplication::processEvents();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + 10, times.end());
    return times[10];
}

// The edit painted and on the screen now: Qt paints a widget's update at
// the window's next update request, which a run of quick events may not
// reach, so that some would be timed with their paint and some without.
void paint(QWidget& Edit) {
    Edit.repaint();
    QApplication::processEvents();
}

// Word moves in an edit of the form's size holding one run of Length digits.
std::pair<double, double> wordMoves(qsizetype Length) {
    platform::LineEdit edit;
    edit.resize(Form1->LabeledEdit1->Widget()->size());
    edit.show();
    edit.setText(QString(Length, QChar('7')));
    // Timed once it is on the screen, so that each key's paint is in the
    // time: before the window manager has mapped the window, nothing is.
    QElapsedTimer mapping;
    mapping.start();
    while (!(edit.windowHandle() && edit.windowHandle()->isExposed()) && mapping.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    bool left = true;
    const double arrows = medianMs([&] {
        const Qt::Key key = left ? Qt::Key_Left : Qt::Key_Right;
        left = !left;
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
        QApplication::sendEvent(&edit, &press);
        QApplication::sendEvent(&edit, &release);
        paint(edit);
    });
    const QPointF at = edit.cursorRect().center();
    const double click = medianMs([&] {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, edit.mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &dbl);
        QMouseEvent up(QEvent::MouseButtonRelease, at, edit.mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &up);
        paint(edit);
    });
    return {arrows, click};
}

}  // namespace

int main(int argc, char* argv[]) {
    platform::TApplication application(argc, argv);
    application.Initialize();
    application.CreateForm(Form1);
    long ticks = 0;
    const platform::TNotifyEvent tick = Form1->Timer1->OnTimer();
    Form1->Timer1->SetOnTimer([&](platform::TObject* sender) {
        ++ticks;
        tick(sender);
    });
    Form1->LabeledEdit2->SetText(u"3");
    const char* mb = std::getenv("TIVOLAN_TEXT_MB");
    const long size = static_cast<long>((mb ? std::atof(mb) : 1.0) * 1024 * 1024);
    QTimer::singleShot(500, [&] {
        auto* edit = static_cast<platform::LineEdit*>(Form1->LabeledEdit1->Widget());
        edit->setFocus();
        QString text(static_cast<qsizetype>(size), QChar('7'));
        text[0] = QChar('5');
        QApplication::clipboard()->setText(text);
        text.clear();
        const long rssBefore = statusKb("VmRSS:");
        QElapsedTimer paste;
        paste.start();
        edit->selectAll();
        edit->paste();
        QApplication::processEvents();
        const double pasteMs = static_cast<double>(paste.nsecsElapsed()) / 1e6;
        // The window is timed, not trusted: a coarse single shot may end it
        // late by 5 %. Ticks are scaled to exactly 3 s of what passed.
        ticks = 0;
        // Keys as a user presses them, each with its release.
        auto* keys = new QTimer;
        auto* pressed = new long(0);
        QObject::connect(keys, &QTimer::timeout, [edit, pressed] {
            static const std::pair<Qt::Key, const char*> cycle[] = {
                {Qt::Key_End, ""}, {Qt::Key_Home, ""}, {Qt::Key_4, "4"}, {Qt::Key_Backspace, ""}};
            const auto& [key, typed] = cycle[*pressed % 4];
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(typed));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromLatin1(typed));
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
            ++*pressed;
        });
        keys->start(20);
        auto* window = new QElapsedTimer;
        window->start();
        QTimer::singleShot(3000, Qt::PreciseTimer, [=, &ticks] {
            const double seconds = static_cast<double>(window->nsecsElapsed()) / 1e9;
            delete window;
            delete keys;
            const long keysPressed = *pressed;
            delete pressed;
            const long rssLong = statusKb("VmRSS:");
            const long peakLong = statusKb("VmHWM:");
            // Then the long text gives way to one digit, typed over all of it.
            const auto replace = [edit] {
                edit->selectAll();
                edit->insert(QStringLiteral("1"));
                QApplication::processEvents();
                QApplication::processEvents();
            };
            replace();
            const long rssReplaced = statusKb("VmRSS:");
            // Pasted and replaced twice more: what the edit keeps must not pile up.
            for (int round = 0; round < 2; ++round) {
                edit->selectAll();
                edit->paste();
                QApplication::processEvents();
                replace();
            }
            std::printf(
                "text %.1f MB: paste %.0f ms, %ld keys, ticks per 3 s %.0f, RSS %ld -> %ld MB, "
                "peak %ld MB; "
                "replaced by \"1\": RSS %ld MB; after two more pastes, each replaced: RSS %ld MB, "
                "peak %ld MB\n",
                static_cast<double>(size) / 1048576.0, pasteMs, keysPressed,
                static_cast<double>(ticks) * 3.0 / seconds, rssBefore / 1024, rssLong / 1024,
                peakLong / 1024, rssReplaced / 1024, statusKb("VmRSS:") / 1024,
                statusKb("VmHWM:") / 1024);
            std::fflush(stdout);
            // The circle stands still meanwhile: its frames are not the edit's.
            Form1->Timer1->SetEnabled(false);
            const auto [shortArrows, shortClick] = wordMoves(1000);
            const auto [longArrows, longClick] = wordMoves(size);
            std::printf(
                "word moves in one run of digits: 1 k chars: Ctrl+arrow %.3f ms, double click "
                "%.3f ms; %.1f M chars: Ctrl+arrow %.3f ms, double click %.3f ms\n",
                shortArrows, shortClick, static_cast<double>(size) / 1e6, longArrows, longClick);
            std::fflush(stdout);
            QApplication::quit();
        });
    });
    return application.Run();
}
