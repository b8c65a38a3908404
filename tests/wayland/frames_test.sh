#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The moving circle under a headless compositor (weston or mutter): the window
# shows at most one frame per frame callback of the compositor, most of them
# drawn by the compositor (the circle's subsurface moved), and Qt loads
# no EGL client-buffer integration for a window painted in shared memory,
# unless the user asks for one (Qt 6.4; Qt 6.8 loads one only for OpenGL
# windows). Skipped (77) where the compositor cannot start.
compositor=$1
moving_form=$2
qt_version=$3
source "$(dirname "$0")/session.sh"
start_compositor "$compositor"

# Runs the moving window for $1 seconds with the environment that follows;
# its Wayland log goes to $tmp/client.log, its mappings at mid-run to $tmp/maps
# and its peak memory to $tmp/peak.
run_moving() {
    local seconds=$1
    shift
    env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$@" \
        "$moving_form" "$seconds" 2>"$tmp/client.log" &
    local pid=$!
    pids+=("$pid")
    sleep $((seconds - 1))
    cp "/proc/$pid/maps" "$tmp/maps" 2>/dev/null || : >"$tmp/maps"
    awk '/VmHWM/ {print $2}' "/proc/$pid/status" >"$tmp/peak" 2>/dev/null
    wait "$pid" || fail "the moving window ended with code $?: $(grep -v '^\[' "$tmp/client.log" | tail -n 5)"
}

run_moving 4 WAYLAND_DEBUG=1
grep -q 'libEGL_mesa' "$tmp/maps" && fail "Mesa's EGL was loaded for a shared-memory window"
echo "peak memory: $(cat "$tmp/peak") kB"

# From the second second on: frames and frame callbacks (count_frames.awk).
read -r frames toplevel callbacks span _ < <(awk -f "$(dirname "$0")/count_frames.awk" "$tmp/client.log")
echo "in ${span} s: $frames frames ($toplevel by Qt's commits), $callbacks frame callbacks"
[ "$frames" -ge 20 ] || fail "the window hardly moved: $frames frames"
[ "$frames" -le $((callbacks + 1)) ] || fail "$frames frames for $callbacks frame callbacks"
# The compositor moves the circle: Qt commits only where the circle meets
# the field's edges and the subsurface comes and goes.
[ "$toplevel" -le $((frames / 4)) ] || fail "$toplevel of $frames frames were Qt's commits"

# A user's own choice of integration is kept where the program makes one.
if [[ "$qt_version" == 6.[0-7].* ]]; then
    run_moving 2 QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=wayland-egl
    grep -q 'libEGL_mesa' "$tmp/maps" || fail "the user's client-buffer integration was not loaded"
fi
echo "PASS"
