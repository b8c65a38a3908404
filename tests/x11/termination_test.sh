#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# SIGTERM and SIGINT end the program with exit code 0 within 3 s: through the
# event loop when it answers; when it is stuck (a paste from a clipboard owner
# that never sends the text), after a 2 s grace; at once on a second signal (before
# the watchdog could have ended it); with stderr a closed pipe too; and at
# any moment of start-up, from the first the program handles signals in (its
# first statement: before it, the dynamic linker is still loading Qt).
source "$(dirname "$0")/xsession.sh"
program=$1
silent_owner=$2
require_tool python3 python3
late="did not close within 2000 ms"
second="a second signal; ending now"

xs_start_x
xs_start_wm

# Runs the arguments with stderr a pipe nobody reads: each line written there
# fails with EPIPE, and SIGPIPE, if it were not ignored, would end the program
# with code 141. It becomes the program (exec), so the signals reach it.
closed_stderr() {
    exec python3 "$(dirname "$0")/../tools/closed_stderr.py" "$@"
}

# Starts the program (under the command in the arguments, if any) and sets
# pid and window.
start() {
    xs_launch "$@" "$program"
    pid=$XS_PID
    window=$(xs_find_window "Тиволан")
}

# Leaves the program waiting in a paste: the first edit gets the focus, an
# owner takes the clipboard that answers the list of its formats and never
# the text, Ctrl+V asks it, and Qt waits for the text in the event loop.
stick() {
    xdotool mousemove --window "$window" 272 426 click 1
    "$silent_owner" formats >"$XS_TMP/owner.log" 2>&1 &
    owner=$!
    XS_PIDS+=("$owner")
    xs_wait_for_line "$XS_TMP/owner.log" owner 10
    xdotool key ctrl+v
    xs_wait_for_line "$XS_TMP/owner.log" "request CLIPBOARD UTF8_STRING" 10
}

# Checks that the program ended with exit code 0 within 3 s and said $2 (or,
# with "", neither of the two lines of an end without the loop; with "-",
# stderr was not to be read). $1 names the case. The second signal's line
# must come alone: the watchdog says its own before it ends the program, so
# without it the end came before the watchdog could have ended it.
expect_end() {
    xs_wait_exit "$pid" 3
    [ "$XS_EXIT" = 0 ] || fail "$1: exit code $XS_EXIT; said: $(cat "$XS_TMP/program.log")"
    if [ "$2" = - ]; then
        :
    elif [ -n "$2" ]; then
        grep -qF -- "$2" "$XS_TMP/program.log" || fail "$1: did not say '$2': $(cat "$XS_TMP/program.log")"
        if [ "$2" = "$second" ]; then
            ! grep -qF -- "$late" "$XS_TMP/program.log" ||
                fail "$1: the watchdog ended it, not the second signal: $(cat "$XS_TMP/program.log")"
        fi
    else
        ! grep -qF -e "$late" -e "$second" "$XS_TMP/program.log" ||
            fail "$1: ended without the loop: $(cat "$XS_TMP/program.log")"
    fi
    echo "$1: exit code 0${2:+, said '$2'}"
    if [ -n "${owner:-}" ]; then kill "$owner" 2>/dev/null || true; wait "$owner" 2>/dev/null || true; owner=""; fi
}

for signal in TERM INT; do
    start
    kill -s "$signal" "$pid"
    expect_end "SIG$signal, the loop answers" ""

    start
    stick
    kill -s "$signal" "$pid"
    expect_end "SIG$signal, the loop stuck in a paste" "$late"
done

# True once no signal is pending for process $1 (the first has been taken by
# its handler): a second SIGTERM sent while the first is pending would be
# merged into it by the kernel.
none_pending() {
    local key mask
    while read -r key mask; do
        case $key in ShdPnd: | SigPnd:) [ "$((16#$mask))" = 0 ] || return 1 ;; esac
    done <"/proc/$1/status"
}
for pair in "TERM INT" "INT TERM" "TERM TERM"; do
    read -r first then <<<"$pair"
    start
    stick
    kill -s "$first" "$pid"
    xs_wait_until 10 none_pending "$pid" || fail "SIG$first stays pending"
    kill -s "$then" "$pid"
    expect_end "SIG$first then SIG$then, the loop stuck" "$second"
done

# With stderr closed, the lines said on the way out end nothing early and
# change no exit code: the watchdog's, and the second signal's.
start closed_stderr
stick
kill -s TERM "$pid"
expect_end "stderr closed, SIGTERM, the loop stuck" -
start closed_stderr
stick
kill -s TERM "$pid"
kill -s INT "$pid"
expect_end "stderr closed, SIGTERM then SIGINT, the loop stuck" -

# True once process $1 runs the program (the shell that forked it may catch
# SIGTERM itself before its exec) and catches SIGTERM (bit 15 of SigCgt in its
# status).
catches_term() {
    local key mask
    [[ /proc/$1/exe -ef $program ]] || return 1
    while read -r key mask; do
        [ "$key" = SigCgt: ] && (((16#$mask >> 14) & 1)) && return 0
    done <"/proc/$1/status" 2>/dev/null
    return 1
}
# signal  delay after the program first catches SIGTERM, in s
for row in "TERM 0" "INT 0" "TERM 0.003" "TERM 0.01" "TERM 0.02" "TERM 0.05" "TERM 0.1"; do
    read -r signal delay <<<"$row"
    xs_launch "$program"
    pid=$XS_PID
    # Polled without a pause, so that a delay of 0 comes at once; a build
    # under the sanitizers on a loaded machine may take seconds to get there.
    deadline=$((SECONDS + 30))
    until catches_term "$pid"; do
        [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null ||
            fail "the program never caught SIGTERM: $(cat "$XS_TMP/program.log")"
    done
    sleep "$delay"
    kill -s "$signal" "$pid"
    expect_end "SIG$signal ${delay} s into start-up" ""
done
echo "PASS"
