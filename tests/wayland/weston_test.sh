#!/usr/bin/env bash
# The program runs natively under Wayland: a headless Weston, the program on
# Qt's wayland platform, up with its title, its app id and its outer size,
# then SIGTERM ends it with exit code 0. Skipped (77) where Weston cannot start.
set -uo pipefail
source "$(dirname "$0")/../tools/require.sh"
program=$1
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=tivolan-test
require_tool weston weston
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$tmp/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.05; done
if [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; then
    echo "SKIP: weston cannot start here: $(tail -n 3 "$tmp/weston.log")"
    exit 77
fi

env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
    "$program" 2>"$tmp/client.log" &
pid=$!
pids+=("$pid")
up=""
for _ in $(seq 200); do
    if grep -q 'set_title("Тиволан")' "$tmp/client.log" && grep -q 'wl_surface@[0-9]*\.commit' "$tmp/client.log"; then
        up=yes
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
[ -n "$up" ] || fail "the window did not come up: $(grep -v '^\[' "$tmp/client.log" | tail -n 5)"
# The compositor ties the window to its desktop entry by the app id.
app_id=$(grep -o 'xdg_toplevel@[0-9]*\.set_app_id("[^"]*")' "$tmp/client.log" | tail -n 1)
[[ "$app_id" == *'set_app_id("org.tivolan.tivolan")' ]] || fail "app id: ${app_id:-none set}"
# The window geometry may be sent a commit or two after the first frame.
geometry=""
for _ in $(seq 100); do
    geometry=$(grep -o 'set_window_geometry([^)]*)' "$tmp/client.log" | tail -n 1)
    [ "$geometry" = "set_window_geometry(0, 0, 732, 479)" ] && break
    sleep 0.05
done
echo "up under Wayland: $geometry"
[ "$geometry" = "set_window_geometry(0, 0, 732, 479)" ] || fail "outer size: $geometry"

kill -TERM "$pid"
code=""
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
wait "$pid"
code=$?
if [ "$code" != 0 ]; then
    grep -v '^\[' "$tmp/client.log" | tail -n 60 >&2
    fail "exit code after SIGTERM: $code"
fi
echo "PASS"
