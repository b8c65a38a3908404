// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A file built as the host layer's files are, with the fault FAULT planted
// (0: none): the compile_faults test expects a header of the layer above, or
// of Qt Widgets, to stop its build.
#include <QGuiApplication>

#if FAULT == 1
#include "platform/form.h"
#elif FAULT == 2
#include <QWidget>
#endif

bool HostFaultBuilt() { return qGuiApp != nullptr; }
