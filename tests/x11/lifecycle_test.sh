#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# How the program ends: SIGTERM and SIGINT close the window and exit with 0;
# when the X server goes away it ends at once with a message and a non-zero
# exit code, and does not hang.
source "$(dirname "$0")/xsession.sh"
program=$1

xs_start_x
xs_start_wm
for signal in TERM INT; do
    xs_launch "$program"
    pid=$XS_PID
    xs_find_window "Тиволан" >/dev/null
    kill -s "$signal" "$pid"
    xs_wait_exit "$pid" 5
    [ "$XS_EXIT" = 0 ] || fail "SIG$signal: exit code $XS_EXIT"
    echo "SIG$signal: closed, exit code 0"
done

xs_launch "$program"
pid=$XS_PID
xs_find_window "Тиволан" >/dev/null
kill "${XS_PIDS[0]}"  # the X server
xs_wait_exit "$pid" 5
[ "$XS_EXIT" != "still running" ] || fail "still running 5 s after the display went away"
[ "$XS_EXIT" != 0 ] || fail "exit code 0 after losing the display"
grep -qi "X11 connection broke" "$XS_TMP/program.log" ||
    fail "no message (exit code $XS_EXIT): $(cat "$XS_TMP/program.log")"
echo "display lost: exit code $XS_EXIT, said: $(grep -i 'connection' "$XS_TMP/program.log")"
echo "PASS"
