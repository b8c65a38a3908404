#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Start-ups that cannot succeed are told in one line with exit code 1: Wayland
# asked for with no compositor there, too few file descriptors free. With just
# enough descriptors the window is drawn.
source "$(dirname "$0")/xsession.sh"
program=$1
needed=14  # free descriptors the program asks for to start on xcb and tick

xs_start_x
xs_start_wm

# Runs the program for at most 20 s with only stdin, stdout and stderr open,
# under the soft descriptor limit $1 (empty: unchanged) and the environment in
# the rest.
run_with() {
    local limit=$1
    shift
    (
        for fd in /proc/$BASHPID/fd/*; do
            fd=${fd##*/}
            [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
        done
        if [ -n "$limit" ]; then
            exec timeout -k 2 20 env "$@" prlimit --nofile="$limit": "$program"
        else
            exec timeout -k 2 20 env "$@" "$program"
        fi
    )
}

# expect_one_line NAME PATTERN LIMIT ENV...: exit code 1 and one line matching PATTERN.
expect_one_line() {
    local name=$1 pattern=$2 limit=$3 err code
    shift 3
    code=0
    err=$(run_with "$limit" "$@" 2>&1 >/dev/null) || code=$?
    [ "$code" = 1 ] || fail "$name: exit code $code ($err)"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$name: not one line: $err"
    # shellcheck disable=SC2053
    [[ $err == $pattern ]] || fail "$name: message is '$err'"
    echo "$name: $err"
}

wayland_runtime="$XS_TMP/wayland-runtime"
mkdir -m 700 "$wayland_runtime"
expect_one_line "wayland, no compositor" "tivolan: cannot open a window: *wl_display*" "" \
    -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-none XDG_RUNTIME_DIR="$wayland_runtime"
expect_one_line "wayland asked for in an X session" "tivolan: cannot open a window: *wl_display*" "" \
    -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$wayland_runtime"
# A platform that starts without a screen.
expect_one_line "linuxfb, no frame buffer" "tivolan: cannot open a window: the linuxfb platform has no screen" "" \
    QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0

# Below the limit 3 + needed, each limit is refused with the count it leaves.
for limit in 5 6 9 $((2 + needed)); do
    expect_one_line "--nofile=$limit" \
        "tivolan: cannot start: too few file descriptors ($((limit - 3)) free, $needed needed; *)" \
        "$limit"
done

# At exactly the limit the program starts, with its tick timer, and draws its
# window: the field is aqua, and no box comes first.
run_with $((3 + needed)) >"$XS_TMP/program.log" 2>&1 &
XS_PID=$!
XS_PIDS+=("$XS_PID")
descendants() {
    local p
    for p in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        echo "$p"
        descendants "$p"
    done
}
first=""
for _ in $(seq 100); do
    # The program runs under timeout: its windows are those of a descendant.
    for child in $(descendants "$XS_PID"); do
        first=$(xdotool search --all --onlyvisible --pid "$child" --name '.*' 2>/dev/null | head -n 1) || true
        [ -n "$first" ] && break
    done
    [ -n "$first" ] && break
    sleep 0.1
done
[ -n "$first" ] || fail "--nofile=$((3 + needed)): no window ($(cat "$XS_TMP/program.log"))"
! xs_is_box "$first" || fail "--nofile=$((3 + needed)): a box came first ($(cat "$XS_TMP/program.log"))"
window=$(xs_find_window "Тиволан")
read -r x y _ _ < <(xs_geometry "$window")
drawn=""
for _ in $(seq 100); do
    xs_screenshot "$XS_TMP/shot.png"
    [ "$(xs_pixel "$XS_TMP/shot.png" $((x + 20)) $((y + 20)))" = "0,255,255" ] && { drawn=1; break; }
    kill -0 "$XS_PID" 2>/dev/null || break
    sleep 0.1
done
limit=$((3 + needed))
[ -n "$drawn" ] || fail "--nofile=$limit: the field was not drawn ($(cat "$XS_TMP/program.log"))"
[ ! -s "$XS_TMP/program.log" ] || fail "--nofile=$limit: said $(cat "$XS_TMP/program.log")"
echo "--nofile=$limit: drawn"
echo "PASS"
