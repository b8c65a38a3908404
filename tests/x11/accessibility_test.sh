#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The window as a screen reader reads it: in a private D-Bus session with the
# AT-SPI bus launched on demand, the program's tree on the real accessibility
# bus (read with pyatspi) names its window, buttons and edits, with the main
# window reported as a frame.
source "$(dirname "$0")/../tools/require.sh"
require_tool dbus-run-session dbus-daemon
if [ -z "${TIVOLAN_PRIVATE_SESSION:-}" ]; then
    exec env TIVOLAN_PRIVATE_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/xsession.sh"
require_tool /usr/bin/python3 python3
program=$1

xs_start_x
xs_start_wm
xs_launch env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program"
pid=$XS_PID
xs_find_window "Тиволан" >/dev/null
/usr/bin/python3 "$(dirname "$0")/atspi_tree.py" || fail "the accessible tree is not right"

wmctrl -c "Тиволан"
xs_wait_exit "$pid" 5
[ "$XS_EXIT" = 0 ] || fail "exit code after closing: $XS_EXIT"
echo "PASS"
