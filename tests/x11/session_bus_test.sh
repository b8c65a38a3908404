#!/usr/bin/env bash
# The program on the session buses a user may have: on one that accepts
# connections and never answers, the window still appears and SIGTERM ends it
# within 3 s with exit code 0, as it does while the program still waits for
# that bus's answer; on a real one, the program is its client.
source "$(dirname "$0")/xsession.sh"
require_tool python3 python3
require_tool dbus-daemon dbus-daemon
require_tool dbus-send dbus-bin
program=$1
helpers="$(dirname "$0")/helpers"

xs_start_x
xs_start_wm

# A bus that accepts and stays silent.
python3 "$helpers/silent_bus.py" "$XS_TMP/silent_bus" >"$XS_TMP/silent_bus.log" 2>&1 &
XS_PIDS+=($!)
xs_wait_for_line "$XS_TMP/silent_bus.log" listening 10
DBUS_SESSION_BUS_ADDRESS="unix:path=$XS_TMP/silent_bus" xs_launch "$program"
pid=$XS_PID
xs_find_window "Тиволан" >/dev/null
grep -qx connection "$XS_TMP/silent_bus.log" || fail "the program never tried the silent bus"
kill -TERM "$pid"
xs_wait_exit "$pid" 3
[ "$XS_EXIT" = 0 ] || fail "silent bus: exit code $XS_EXIT after SIGTERM: $(cat "$XS_TMP/program.log")"
grep -q "session bus does not answer" "$XS_TMP/program.log" ||
    fail "silent bus: not said: $(cat "$XS_TMP/program.log")"
echo "silent bus: the window appeared; SIGTERM: exit code 0"

# SIGTERM while the program waits for the silent bus, before Qt has started.
connections() { grep -cx connection "$XS_TMP/silent_bus.log"; }
before=$(connections)
DBUS_SESSION_BUS_ADDRESS="unix:path=$XS_TMP/silent_bus" xs_launch "$program"
pid=$XS_PID
connected() { [ "$(connections)" -gt "$before" ]; }
xs_wait_until 10 connected || fail "the program never tried the silent bus"
kill -TERM "$pid"
xs_wait_exit "$pid" 3
[ "$XS_EXIT" = 0 ] ||
    fail "SIGTERM while waiting for the silent bus: exit code $XS_EXIT: $(cat "$XS_TMP/program.log")"
echo "SIGTERM while waiting for the silent bus: exit code 0"

# A real bus: the program connects to it and says nothing about it.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$XS_TMP/real_bus" \
    --print-address=1 >"$XS_TMP/real_bus.log" 2>&1 &
XS_PIDS+=($!)
for _ in $(seq 200); do grep -q "guid=" "$XS_TMP/real_bus.log" && break; sleep 0.05; done
grep -q "guid=" "$XS_TMP/real_bus.log" || fail "dbus-daemon did not start: $(cat "$XS_TMP/real_bus.log")"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XS_TMP/real_bus"
xs_launch "$program"
pid=$XS_PID
xs_find_window "Тиволан" >/dev/null
connected=""
for _ in $(seq 100); do
    for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                      org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
        owner=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
                awk '/uint32/ {print $2}') || true  # a client may be gone by now
        [ "$owner" = "$pid" ] && connected=$name
    done
    [ -n "$connected" ] && break
    sleep 0.05
done
[ -n "$connected" ] || fail "real bus: the program is not among its clients"
! grep -q "session bus" "$XS_TMP/program.log" || fail "real bus: $(cat "$XS_TMP/program.log")"
kill -TERM "$pid"
xs_wait_exit "$pid" 3
[ "$XS_EXIT" = 0 ] || fail "real bus: exit code $XS_EXIT after SIGTERM"
echo "real bus: the program is its client $connected; SIGTERM: exit code 0"
echo "PASS"
