# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Sourced by the Wayland tests. start_compositor NAME starts a private headless
# compositor, torn down when the test exits, and sets $socket to its display:
# - weston: the pixman renderer, with its screenshooter allowed (--debug);
# - weston-x11: weston in the X server of $DISPLAY (the test's own Xvfb), a
#   window there with that server's pointer and keyboard as its seat's;
# - mutter: GNOME's, in a D-Bus session of its own;
# - mutter-nested: mutter as a window in the X server of $DISPLAY, as
#   weston-x11 is (its cursor is that server's, not drawn into its output),
#   its output 1400 x 1000;
# - kwin: KDE's, from a copy of its binary (the installed one carries file
#   capabilities that a sandbox may refuse to execute; the copy has none, and
#   keeps the name, which KWin checks before it uses its own Qt platform).
# A compositor that cannot start here skips the test (77) with one line saying
# why; with COMPOSITOR_OPTIONAL=1 it says so and start_compositor returns 1.
# $compositor_pid is the compositor's own process (under dbus-run-session, its
# child). The tests read the client's WAYLAND_DEBUG log, which names objects as
# wl_surface@13 up to libwayland 1.22 (Debian 12) and as wl_surface#13 from
# 1.23 (Debian 13).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/require.sh"

tmp=$(mktemp -d)
pids=()    # processes to end at exit
groups=()  # process groups to end at exit: a compositor and its helpers
# Waits only for what it ended: a script that also sources the X session
# (bench/wayland/run) ends that session's servers after this.
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for g in "${groups[@]}"; do kill -TERM -- "-$g" 2>/dev/null; done
    local ended=("${pids[@]}" "${groups[@]}")
    ((${#ended[@]} == 0)) || wait "${ended[@]}" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_compositor() {
    local name=$1 command
    socket=tivolan-$name
    case $name in
        weston)
            require_tool weston weston
            command=(weston --backend=headless-backend.so --use-pixman --debug --socket="$socket"
                     --width=1280 --height=1024 --idle-time=0)
            ;;
        weston-x11)
            # Nested in the X server of $DISPLAY, as a window of its own: its
            # seat's pointer and keyboard are that server's, and it draws the
            # cursor into its output.
            require_tool weston weston
            command=(weston --backend=x11-backend.so --use-pixman --socket="$socket"
                     --width=1000 --height=800 --idle-time=0)
            ;;
        mutter)
            require_tool mutter mutter
            require_tool dbus-run-session dbus-daemon
            command=(dbus-run-session -- mutter --wayland --headless --no-x11
                     --virtual-monitor 1280x1024 --wayland-display "$socket")
            ;;
        mutter-nested)
            require_tool mutter mutter
            require_tool dbus-run-session dbus-daemon
            # Its output: room for the window at a scale of 1.5.
            export MUTTER_DEBUG_DUMMY_MODE_SPECS=1400x1000
            command=(dbus-run-session -- mutter --nested --wayland --no-x11
                     --wayland-display "$socket")
            ;;
        kwin)
            require_tool kwin_wayland kwin-wayland
            require_tool dbus-run-session dbus-daemon
            mkdir -p "$tmp/kwin"
            cp "$(command -v kwin_wayland)" "$tmp/kwin/kwin_wayland"
            command=(dbus-run-session -- "$tmp/kwin/kwin_wayland" --virtual --width 1280
                     --height 1024 --socket "$socket" --no-lockscreen)
            ;;
        *) fail "no compositor called $name" ;;
    esac
    setsid "${command[@]}" >"$tmp/$name.log" 2>&1 </dev/null &
    local group=$!
    groups+=("$group")
    for _ in $(seq 200); do
        if [ -S "$XDG_RUNTIME_DIR/$socket" ]; then
            compositor_pid=$group
            local exe=${command[0]##*/} child
            [ "$exe" = dbus-run-session ] && exe=${command[2]##*/}
            for child in $(cat /proc/"$group"/task/*/children 2>/dev/null); do
                [ "$(cat "/proc/$child/comm" 2>/dev/null)" = "$exe" ] && compositor_pid=$child
            done
            return 0
        fi
        kill -0 "$group" 2>/dev/null || break
        sleep 0.05
    done
    echo "SKIP: $name cannot start here: $(grep -v '^$' "$tmp/$name.log" | tail -n 1)"
    [ "${COMPOSITOR_OPTIONAL:-0}" = 1 ] && return 1
    exit 77
}

# Starts PROGRAM ARGS... as a Wayland client of $socket with WAYLAND_DEBUG on;
# its log goes to $tmp/client.log and its pid to $client.
start_client() {
    : >"$tmp/client.log"
    env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
        "$@" 2>"$tmp/client.log" &
    client=$!
    pids+=("$client")
}

# Waits until the client's log has a line matching the extended regexp $1.
wait_for_log() {
    for _ in $(seq 200); do
        grep -Eq "$1" "$tmp/client.log" && return 0
        kill -0 "$client" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# The client's last request matching the regexp $1, for a message.
last_in_log() { grep -Eo "$1" "$tmp/client.log" | tail -n 1; }

# Ends the client with SIGTERM; fails unless it ends with code 0.
end_client() {
    kill -TERM "$client"
    wait "$client"
    local code=$?
    if [ "$code" != 0 ]; then
        grep -v '^\[' "$tmp/client.log" | tail -n 40 >&2
        fail "exit code after SIGTERM: $code"
    fi
}
