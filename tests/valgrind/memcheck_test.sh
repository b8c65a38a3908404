#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The program under valgrind memcheck: it starts, the circle moves for a few
# seconds (steps typed into the edits), SIGTERM closes it. No memory errors
# and nothing definitely lost, but for the third-party noise in valgrind.supp.
source "$(dirname "$0")/../x11/xsession.sh"
program=$1
supp="$(dirname "$0")/../sanitizer/valgrind.supp"
require_tool valgrind valgrind

xs_start_x
xs_start_wm
valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --num-callers=40 --suppressions="$supp" \
    --log-file="$XS_TMP/memcheck.%p.log" "$program" >"$XS_TMP/program.log" 2>&1 &
pid=$!
XS_PIDS+=("$pid")
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Тиволан$' | head -n 1) ||
    fail "no window under valgrind"
field_shot() { xwd -silent -id "$window" | /usr/bin/convert xwd:- -crop 705x385+8+8 -depth 8 "png:$1"; }
field_shot "$XS_TMP/field0.png"
for edit in "272 5" "384 3"; do
    read -r x text <<<"$edit"
    xdotool mousemove --window "$window" "$x" 426 click 1
    # Under valgrind the click takes a while to give the edit the focus.
    sleep 0.5
    xdotool type --delay 50 -- "$text"
done
# The circle moves by the typed steps: ticks and frames run under memcheck.
moved() {
    field_shot "$XS_TMP/field1.png" &&
        [ "$(/usr/bin/compare -metric AE "$XS_TMP/field0.png" "$XS_TMP/field1.png" null: 2>&1)" != 0 ]
}
xs_wait_until 30 moved || fail "the circle does not move under valgrind"
kill -TERM "$pid"
xs_wait_exit "$pid" 60
log="$XS_TMP/memcheck.$pid.log"
[ -f "$log" ] || fail "no memcheck log for $pid: $(ls "$XS_TMP")"
grep -E "ERROR SUMMARY|definitely lost" "$log" | sed 's/^==[0-9]*== //'
[ "$XS_EXIT" = 0 ] || { cat "$log"; fail "exit code under memcheck: $XS_EXIT"; }
grep -q "ERROR SUMMARY: 0 errors" "$log" || { cat "$log"; fail "memcheck found errors"; }
echo "PASS"
