# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Sourced by the test scripts: require_tool CMD PACKAGE ends the test with one
# line naming the Debian package when a tool it calls is not installed.
require_tool() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "FAIL: '$1' is not installed; it is in the Debian package $2 (scripts/test installs it)" >&2
    exit 1
}
