# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Sourced by the tests that act as a user: a private Xvfb with openbox as the
# window manager, torn down when the test exits, and helpers to read windows
# and pixels.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/require.sh"
require_tool Xvfb xvfb
require_tool openbox openbox
require_tool xdotool xdotool
require_tool xprop x11-utils
require_tool xwininfo x11-utils
require_tool xwd x11-apps
require_tool /usr/bin/convert imagemagick
require_tool /usr/bin/compare imagemagick
require_tool wmctrl wmctrl

XS_TMP=$(mktemp -d)
XS_PIDS=()
xs_cleanup() {
    for pid in "${XS_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$XS_TMP"
}
trap xs_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display and exports DISPLAY. The screen measures
# $1 (WIDTHxHEIGHT), 1280x1024 if not given, $2 bits deep (24 if not given).
xs_start_x() {
    local fifo="$XS_TMP/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x${2:-24}" -noreset -nolisten tcp 3>"$fifo" \
        >"$XS_TMP/xvfb.log" 2>&1 &
    XS_PIDS+=($!)
    local number
    read -r -t 10 number <"$fifo" || fail "Xvfb did not start: $(cat "$XS_TMP/xvfb.log")"
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    export XDG_RUNTIME_DIR="$XS_TMP/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

# Starts openbox and waits until it manages windows.
xs_start_wm() {
    HOME="$XS_TMP" openbox --sm-disable >"$XS_TMP/openbox.log" 2>&1 &
    XS_PIDS+=($!)
    for _ in $(seq 100); do
        if xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; then return 0; fi
        sleep 0.05
    done
    fail "openbox did not come up: $(cat "$XS_TMP/openbox.log")"
}

# Starts a program (the arguments) with its output in $XS_TMP/program.log and
# sets XS_PID to it. The log is emptied before the program starts: the child
# would empty it only once it runs, and a look at the log before then would
# read what the last program said.
xs_launch() {
    : >"$XS_TMP/program.log"
    "$@" >>"$XS_TMP/program.log" 2>&1 &
    XS_PID=$!
    XS_PIDS+=("$XS_PID")
}

# Prints the id of the visible window titled $1, waiting up to 10 s. xdotool
# ends on the X error of a window that goes away while it looks at it (a box
# just closed): such a look is taken again.
xs_find_window() {
    local id="" deadline=$((SECONDS + 10))
    until id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no window titled $1"
        sleep 0.05
    done
    echo "$id"
}

# Prints the frame around a client window: its ancestor whose parent is the root.
xs_frame_of() {
    local id=$1 root parent
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    while :; do
        parent=$(xwininfo -children -id "$id" | awk '/Parent window id:/ {print $4}')
        [ "$(printf '%d' "$parent")" = "$(printf '%d' "$root")" ] && break
        id=$parent
    done
    echo "$id"
}

# Prints "x y width height" of a window, x and y absolute.
xs_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# True when window $1 is a message box, not the main window: both are titled
# after the program, and only the main window is 400 pixels wide or more.
xs_is_box() {
    local w
    read -r _ _ w _ < <(xs_geometry "$1")
    [ "${w:-0}" -lt 400 ]
}

# Waits up to $3 s until process $1 shows window $2 no more.
xs_wait_gone() {
    local deadline=$((SECONDS + $3))
    while xdotool search --all --onlyvisible --pid "$1" --name '.*' 2>/dev/null | grep -qx "$2"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# Takes a screenshot of the whole screen into $1 (PNG).
xs_screenshot() {
    xwd -silent -root | /usr/bin/convert xwd:- -depth 8 "png:$1"
}

# Prints "r,g,b" of pixel $2,$3 of image $1.
xs_pixel() {
    /usr/bin/convert "$1" -format \
        "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# Waits up to $2 seconds for process $1, a child of this shell, to end; sets
# XS_EXIT to its exit code, or to "still running".
xs_wait_exit() {
    local pid=$1 limit=$2
    XS_EXIT="still running"
    for _ in $(seq $((limit * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            XS_EXIT=0
            wait "$pid" || XS_EXIT=$?
            return 0
        fi
        sleep 0.05
    done
}

# Runs the arguments every 50 ms until they succeed, for up to $1 seconds;
# fails (returns 1) when the time is up.
xs_wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# Waits up to $3 seconds for the line $2 in file $1 (a helper's log).
xs_wait_for_line() {
    for _ in $(seq $(($3 * 20))); do
        grep -qx -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "no '$2' in $1 within $3 s: $(cat "$1" 2>/dev/null)"
}
