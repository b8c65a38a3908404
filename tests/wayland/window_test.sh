#!/usr/bin/env bash
# The program runs natively under Wayland: a headless Weston, the program on
# Qt's wayland platform, up with its title, its app id and its outer size,
# then SIGTERM ends it with exit code 0. Skipped (77) where Weston cannot start.
program=$1
WESTON_SOCKET=tivolan-test
source "$(dirname "$0")/weston_session.sh"

env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
    "$program" 2>"$tmp/client.log" &
pid=$!
pids+=("$pid")
up=""
for _ in $(seq 200); do
    if grep -q 'set_title("Тиволан")' "$tmp/client.log" && grep -q 'wl_surface[@#][0-9]*\.commit' "$tmp/client.log"; then
        up=yes
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
[ -n "$up" ] || fail "the window did not come up: $(grep -v '^\[' "$tmp/client.log" | tail -n 5)"
# The compositor ties the window to its desktop entry by the app id.
app_id=$(grep -o 'xdg_toplevel[@#][0-9]*\.set_app_id("[^"]*")' "$tmp/client.log" | tail -n 1)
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
