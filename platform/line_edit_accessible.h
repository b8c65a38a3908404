// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Assistive technology's view of the line edit: editable text, read and
// edited as a screen reader does.
#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace platform {

// A factory for QAccessible, installed by the application object: the
// interface of a LineEdit, none for anything else.
QAccessibleInterface* AccessibleLineEdit(const QString& ClassName, QObject* Object);

}  // namespace platform
