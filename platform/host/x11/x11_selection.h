// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Another program's X11 selection (CLIPBOARD or PRIMARY) read without
// freezing the window: its owner is first asked for the list of what it
// offers while the event loop goes on, and an owner that leaves that question
// unanswered is not asked again until the selection changes hands.
#pragma once

#include <QClipboard>
#include <QObject>
#include <QString>
#include <functional>

namespace platform::host {

// Where a selection stands, as the X server says at once (its owner) and as
// this program has found its owner before.
enum class X11SelectionOwner {
    None,    // nobody owns it
    Silent,  // an owner that left the program's last question unanswered
    Other,   // another program's, not known to be silent
};

// Off X11 or where this program owns the selection, not asked: Other.
X11SelectionOwner X11SelectionState(QClipboard::Mode Mode);

// Calls Done with the selection's text once it is had, from the event loop
// (never from within this call, and not once Context is gone): at once for no
// owner or a silent one (an empty text); else after the owner has answered
// the question for its formats (the ticks go on meanwhile), read through Qt.
// An owner that answers no question within Qt's own 5 s is taken as silent,
// and so is one that answers it and then leaves Qt's read of the text to run
// out. Requests made while one waits share its question. Only for X11, where
// another program owns the selection.
void ReadX11Selection(QClipboard::Mode Mode, QObject* Context,
                      std::function<void(const QString&)> Done);

}  // namespace platform::host
