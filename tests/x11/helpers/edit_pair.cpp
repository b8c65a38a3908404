// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Our line edit above Qt's, alike in size, font and place in one window, so
// that a test can give both the same input in a real X server and compare
// what each shows; above them a Qt edit to drag text from. The first
// argument is the text both edits start with, the second (optional) what
// the clipboard holds. The cursor does not blink, so every screenshot shows
// it. Prints "ready" once the window is shown, then "ours TEXT", "ref TEXT"
// or "source TEXT" after each change of a text.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QWidget>
#include <climits>
#include <cstdio>

#include "platform/line_edit.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setCursorFlashTime(0);
    const QString text = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    if (argc > 2) QGuiApplication::clipboard()->setText(QString::fromUtf8(argv[2]));
    QWidget window;
    window.setWindowTitle(QStringLiteral("edit pair"));
    QLineEdit source(QStringLiteral("dragged"), &window);
    source.setDragEnabled(true);
    platform::LineEdit ours(&window);
    QLineEdit ref(&window);
    ref.setMaxLength(INT_MAX);
    ref.setDragEnabled(true);
    // Text set while each edit is shown at its size, as a user's would be.
    int top = 10;
    for (QWidget* edit : {static_cast<QWidget*>(&source), static_cast<QWidget*>(&ours),
                          static_cast<QWidget*>(&ref)}) {
        edit->setGeometry(10, top, 160, 24);
        top += 40;
    }
    window.resize(180, top);
    window.show();
    ours.setText(text);
    ref.setText(text);
    const auto tell = [](const char* Which, const QString& Text) {
        std::printf("%s %s\n", Which, Text.toUtf8().constData());
        std::fflush(stdout);
    };
    ours.onTextChanged = [&] { tell("ours", ours.text()); };
    QObject::connect(&source, &QLineEdit::textChanged,
                     [&](const QString& Text) { tell("source", Text); });
    QObject::connect(&ref, &QLineEdit::textChanged,
                     [&](const QString& Text) { tell("ref", Text); });
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}
