// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A file built as the host layer's files are that reaches the layer above by
// a relative path out of its folder: the compile_faults test expects the
// build to stop on it.
#include "../../platform/form.h"

bool HostPathFaultBuilt() { return true; }
