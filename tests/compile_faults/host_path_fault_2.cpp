// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A file built as the host layer's files are that reaches the layer above by
// an include named by a macro: the compile_faults test expects the build to
// stop on it.
#define TIVOLAN_FORM_HEADER "../../platform/form.h"
#include TIVOLAN_FORM_HEADER

bool HostPathFaultBuilt() { return true; }
