#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Start-ups that would wait for ever, end without a word or with another code
# than the promised one: a Wayland compositor or an X server that accepts and
# never answers (or answers what is not its protocol, or closes), a
# WAYLAND_SOCKET that is no connection, a compositor gone once the program is
# connected, too little address space for Qt's threads, stderr a closed pipe,
# an 8-bit X screen.
# Each ends with one line and exit code 1, or, where another platform is
# listed, goes on to it: the window appears in this Xvfb. Scale settings no
# screen can show are left aside with a notice, as QT_SCALE_FACTOR is.
source "$(dirname "$0")/xsession.sh"
require_tool python3 python3
program=$1
tools="$(dirname "$0")/../tools"

xs_start_x
xs_start_wm

# Starts a display that is none: mute_server.py MODE on the socket $1.
mute() {
    rm -f "$1"
    python3 "$tools/mute_server.py" "$1" "$2" >"$XS_TMP/mute.log" 2>&1 &
    mute_pid=$!
    XS_PIDS+=("$mute_pid")
    for _ in $(seq 200); do [ -S "$1" ] && return 0; sleep 0.05; done
    fail "mute_server.py did not listen on $1: $(cat "$XS_TMP/mute.log")"
}
unmute() { kill "$mute_pid" 2>/dev/null; wait "$mute_pid" 2>/dev/null || true; }

# expect_line NAME PATTERN COMMAND...: COMMAND (the program, maybe under a
# wrapper) ends within 30 s, however long the server takes, with code 1 and
# one line on stderr matching PATTERN.
expect_line() {
    local name=$1 pattern=$2 err code=0
    shift 2
    err=$(timeout -k 2 30 "$@" 2>&1 >/dev/null </dev/null) || code=$?
    [ "$code" = 1 ] || fail "$name: exit code $code ($err)"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$name: not one line: $err"
    # shellcheck disable=SC2053 # the expected text is a pattern
    [[ $err == $pattern ]] || fail "$name: message is '$err'"
    echo "$name: $err"
}

# expect_window NAME NOTICE COMMAND...: COMMAND's window appears here, stderr
# holds the line NOTICE (none, if empty) and nothing else, and SIGTERM ends it
# with code 0.
expect_window() {
    local name=$1 notice=$2 said
    shift 2
    xs_launch "$@"
    xs_find_window "Тиволан" >/dev/null
    kill -TERM "$XS_PID"
    xs_wait_exit "$XS_PID" 5
    said=$(grep -v '^qt\.' "$XS_TMP/program.log" || true)
    [ "$XS_EXIT" = 0 ] || fail "$name: exit code $XS_EXIT: $said"
    [ "$said" = "$notice" ] || fail "$name: said '$said', not '$notice'"
    echo "$name: the window appeared${notice:+, said '$notice'}"
}

socket="$XDG_RUNTIME_DIR/mute-wayland"
at="the Wayland compositor at mute-wayland"
# mode | what the one line says after "cannot open a window: " ($at for the compositor)
while IFS='|' read -r mode says; do
    mute "$socket" "$mode"
    expect_line "wayland, a compositor that $mode" "tivolan: cannot open a window: ${says/\$at/$at}" \
        env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=mute-wayland "$program"
    unmute
done <<'EOF'
silent|$at does not answer (waited 5 s)
close|$at closed the connection before it answered
garbage|$at answers with something that is not the Wayland protocol
header|$at answers with something that is not the Wayland protocol
EOF

# A compositor gone once the program has connected (it answered the program's
# own question, then closes): Qt finds that out on its own thread while it
# starts or just after, and the line is the same. Qt's notices of its own
# categories (a fake screen, for a compositor that offered none) are off; Qt
# 6.8 then gives no reason of its own, and the program asks the compositor
# again (a connection handed over cannot be: it was lost).
gone="tivolan: cannot @(* The Wayland connection broke. Did the Wayland compositor die?|open a window: the Wayland compositor at @(mute-wayland closed the connection before it answered|WAYLAND_SOCKET=+([0-9]) answered, then the connection was lost while Qt started))"
# Where the break comes before Qt has the compositor's globals, Qt 6.4 would
# crash at the first window (about one start in six on two busy cores): the
# case is tried ten times.
for try in $(seq 10); do
    mute "$socket" once
    expect_line "wayland, a compositor gone once connected ($try)" "$gone" \
        env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=mute-wayland QT_LOGGING_RULES='qt.qpa.*=false' "$program"
    unmute
done

# Where xcb follows in the list Qt is given, or the session says Wayland and
# Qt would add xcb itself, the program goes on under X11.
mute "$socket" silent
notice="tivolan: the Wayland compositor at mute-wayland does not answer (waited 5 s); trying xcb"
expect_window "QT_QPA_PLATFORM='wayland;xcb', a silent compositor" "$notice" \
    env QT_QPA_PLATFORM='wayland;xcb' WAYLAND_DISPLAY=mute-wayland "$program"
expect_window "-platform 'wayland;xcb', a silent compositor" "$notice" \
    env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=mute-wayland "$program" -platform 'wayland;xcb'
expect_window "XDG_SESSION_TYPE=wayland, a silent compositor" "$notice" \
    env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=none WAYLAND_DISPLAY=mute-wayland "$program"
unmute

# A connection handed over in WAYLAND_SOCKET: standard input or output (no
# socket), or one that does not answer, or closes once it answered.
expect_line "WAYLAND_SOCKET=0, standard input" \
    "tivolan: cannot open a window: WAYLAND_SOCKET=0 names no connection to a Wayland compositor" \
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_SOCKET=0 "$program"
expect_line "WAYLAND_SOCKET=1, standard output" \
    "tivolan: cannot open a window: WAYLAND_SOCKET=1 names no connection to a Wayland compositor" \
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_SOCKET=1 "$program"
expect_line "WAYLAND_SOCKET, a silent compositor" \
    "tivolan: cannot open a window: the Wayland compositor at WAYLAND_SOCKET=* does not answer (waited 5 s)" \
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland \
    python3 "$tools/mute_server.py" --handed silent "$program"
for try in $(seq 10); do
    expect_line "WAYLAND_SOCKET, a compositor gone once connected ($try)" "$gone" \
        env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland QT_LOGGING_RULES='qt.qpa.*=false' \
        python3 "$tools/mute_server.py" --handed once "$program"
done

# An X server that accepts and never answers: on its display number, and as
# the display of -display.
python3 "$tools/mute_server.py" x11 silent >"$XS_TMP/mute_x.log" 2>&1 &
XS_PIDS+=($!)
xs_wait_for_line "$XS_TMP/mute_x.log" '[0-9][0-9]*' 10
mute_x=:$(head -n 1 "$XS_TMP/mute_x.log")
expect_line "DISPLAY, a silent X server" \
    "tivolan: cannot open a window: the X server at $mute_x does not answer (waited 5 s)" \
    env DISPLAY="$mute_x" "$program"
expect_line "-display, a silent X server" \
    "tivolan: cannot open a window: the X server at $mute_x does not answer (waited 5 s)" \
    "$program" -display "$mute_x"

# Scale settings no screen can show the window at are left aside, each with
# its notice, and the window appears at its size; stderr a closed pipe changes
# nothing of it (the notice cannot be read, and the window still appears).
# variable | value | notice's rule
while IFS='|' read -r variable value rule; do
    expect_window "$variable=$value" "tivolan: $variable=$value is left aside: $rule" \
        env "$variable=$value" "$program"
done <<'EOF'
QT_SCALE_FACTOR|100|a scale factor must be a number from 0.1 to 10
QT_SCREEN_SCALE_FACTORS|100|each screen's scale factor must be a number from 0.1 to 10
QT_SCREEN_SCALE_FACTORS|1e9|each screen's scale factor must be a number from 0.1 to 10
QT_SCREEN_SCALE_FACTORS|1;0.001|each screen's scale factor must be a number from 0.1 to 10
QT_FONT_DPI|10000|a font DPI must be a whole number from 10 to 960
QT_FONT_DPI|2147483647|a font DPI must be a whole number from 10 to 960
QT_FONT_DPI|-96|a font DPI must be a whole number from 10 to 960
EOF
xs_launch python3 "$tools/closed_stderr.py" "$(command -v env)" QT_SCALE_FACTOR=100 "$program"
window=$(xs_find_window "Тиволан")
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
[ "$width" -lt 1280 ] && [ "$height" -lt 1024 ] ||
    fail "stderr closed, QT_SCALE_FACTOR=100: the window measures ${width}x$height"
kill -TERM "$XS_PID"
xs_wait_exit "$XS_PID" 5
[ "$XS_EXIT" = 0 ] || fail "stderr closed, QT_SCALE_FACTOR=100: exit code $XS_EXIT after SIGTERM"
echo "stderr closed, QT_SCALE_FACTOR=100: the window appeared at ${width}x$height; SIGTERM: exit code 0"
code=0
timeout 30 env -u DISPLAY python3 "$tools/closed_stderr.py" "$program" || code=$?
[ "$code" = 1 ] || fail "stderr closed, no display: exit code $code"
echo "stderr closed, no display: exit code 1"

# Too little address space for the threads Qt starts (ulimit -v): one line
# and exit code 1, or the window; never a wait for ever. A sanitized build
# cannot run under such a limit at all.
if grep -qa __asan_init "$program"; then
    echo "sanitized build: the address space limits are not tried"
else
    refused=0
    thread="tivolan: cannot go on: a thread cannot be started (*; see ulimit -v)"
    for limit in 70000 80000 90000 100000 110000 120000 150000 200000; do
        xs_launch prlimit --as=$((limit * 1024)): "$program"
        pid=$XS_PID
        up() { ! kill -0 "$pid" 2>/dev/null || xdotool search --all --onlyvisible --pid "$pid" --name '.*' >/dev/null 2>&1; }
        xs_wait_until 30 up || fail "ulimit -v $limit: neither a window nor an end within 30 s"
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid"
            xs_wait_exit "$pid" 5
            [ "$XS_EXIT" = 0 ] || fail "ulimit -v $limit: exit code $XS_EXIT after SIGTERM"
            echo "ulimit -v $limit: the window appeared"
            continue
        fi
        xs_wait_exit "$pid" 5
        # Fontconfig, short of memory while it reads its configuration on a
        # thread of the program's, says so itself; the program's line is one.
        said=$(grep -v '^Fontconfig error: ' "$XS_TMP/program.log" || true)
        # Below what the dynamic linker needs to load Qt, the program never runs.
        if [ "$XS_EXIT" = 127 ] && [[ $said == *"error while loading shared libraries"* ]]; then
            echo "ulimit -v $limit: too little to load Qt"
            continue
        fi
        [ "$XS_EXIT" = 1 ] && [ "$(printf '%s\n' "$said" | wc -l)" = 1 ] && [[ $said == tivolan:* ]] ||
            fail "ulimit -v $limit: exit code $XS_EXIT: $said"
        echo "ulimit -v $limit: $said"
        # Qt's plugin may fail to load first, which Qt says itself; the
        # thread Qt would wait for must be among the cases.
        # shellcheck disable=SC2053 # a pattern
        [[ $said == $thread ]] && refused=$((refused + 1))
    done
    [ "$refused" -gt 0 ] || fail "no limit tried left the program without its threads"
fi

# A screen Qt cannot paint on: 8 bits deep, a colour map (Qt paints nothing
# there, and crashes at a focused edit's cursor). Said before anything is
# painted; a 16-bit screen takes the window.
xs_start_x 1280x1024 8
expect_line "an 8-bit X screen" \
    "tivolan: cannot open a window: the X screen is 8 bits deep; Qt paints on screens of 16 bits and more" \
    "$program"
xs_start_x 1280x1024 16
xs_start_wm
expect_window "a 16-bit X screen" "" "$program"
echo "PASS"
