#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The atoms remembered for Qt's connection (atoms_test), on two Xvfb servers
# one after the other in one process.
source "$(dirname "$0")/xsession.sh"
binary=$1
xs_start_x
first=$DISPLAY
xs_start_x
second=$DISPLAY
ATOMS_DISPLAY_A=$first ATOMS_DISPLAY_B=$second "$binary" || fail "atoms of one display given for another"
echo PASS
