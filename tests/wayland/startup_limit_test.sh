#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The lowest descriptor limit under a Wayland compositor, counted from a
# process with only 0, 1 and 2 open: one below it, the program says in one
# line that descriptors are too few and exits with code 1 (Qt would lose its
# connection, or come up without its shell or its timers); at it, the window
# comes up with both timers (the tick timer's and the frame clock's) and
# SIGTERM ends it with code 0. Skipped (77) where the compositor cannot start
# or the build is sanitized (its runtime takes descriptors of its own).
compositor=$1
program=$2
source "$(dirname "$0")/session.sh"
if grep -qa __asan_init "$program"; then
    echo "sanitized build: the start-up limit is not checked"
    exit 77
fi
start_compositor "$compositor"

needed=19  # free descriptors the program asks for to start under Wayland and tick
# Runs the program under the soft limit $1, with nothing open but 0, 1 and 2.
start_limited() {
    start_client bash -c 'for fd in $(ls /proc/$$/fd); do [ "$fd" -le 2 ] || eval "exec $fd>&-"; done
        exec prlimit --nofile="$1": "$0"' "$program" "$1"
}

limit=$((2 + needed))
start_limited "$limit"
wait "$client"
code=$?
said=$(grep -v '^\[' "$tmp/client.log")
[ "$code" = 1 ] || fail "--nofile=$limit: exit code $code: $said"
[ "$said" = "tivolan: cannot start: too few file descriptors ($((limit - 3)) free, $needed needed; see ulimit -n)" ] ||
    fail "--nofile=$limit: said: $said"
echo "--nofile=$limit: $said"

limit=$((3 + needed))
start_limited "$limit"
wait_for_log 'wl_surface[@#][0-9]+\.commit' ||
    fail "--nofile=$limit: the window did not come up: $(grep -v '^\[' "$tmp/client.log" | tail -n 5)"
timers() { ls -l "/proc/$client/fd" 2>/dev/null | grep -c 'anon_inode:\[timerfd\]'; }
both() { [ "$(timers)" = 2 ]; }
for _ in $(seq 100); do both && break; sleep 0.05; done
both || fail "--nofile=$limit: $(timers) timers, not the tick timer and the frame clock's"
! grep -v '^\[' "$tmp/client.log" | grep -qi "too many open files" ||
    fail "--nofile=$limit: $(grep -v '^\[' "$tmp/client.log" | grep -i "too many open files" | head -n 3)"
echo "--nofile=$limit: up under $compositor with both timers"
end_client
echo "PASS"
