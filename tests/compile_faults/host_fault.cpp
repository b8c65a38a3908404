// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A file built as the host layer's files are, with the fault FAULT planted
// (0: none): the compile_faults test expects a header of the layer above, or
// of Qt Widgets in any spelling, to stop its build. (An include by a path out
// of the folder is refused before the compiler runs, wherever it stands in a
// file: those faults are files of their own, host_path_fault_*.cpp.)
#include <QGuiApplication>

#if FAULT == 1
#include "platform/form.h"
#elif FAULT == 2
#include <QWidget>
#elif FAULT == 3
#include <QtWidgets/QWidget>
#elif FAULT == 4
#include <QtWidgets/QtWidgets>
#elif FAULT == 5
#include "QtWidgets/qwidget.h"
#elif FAULT == 6
#include <QtWidgets>
#endif

bool HostFaultBuilt() { return qGuiApp != nullptr; }
