#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The program on the session buses a user may have: on one that accepts
# connections and never answers, the window still appears and SIGTERM ends it
# within 3 s with exit code 0, as it does while the program still waits for
# that bus's answer; on a real one, the program is its client. Without an
# address or a bus in the runtime directory, the bus dbus-launch runs for the
# display is used as libdbus would find it, silent or not, and where it runs
# none, none is started; an X display that never answers is not waited for.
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
# Prints the unique name of the client of the bus at address $1 that is process
# $2, waiting up to 5 s for it to connect; nothing if it does not.
client_of() {
    local name owner
    for _ in $(seq 100); do
        for name in $(dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus \
                          /org/freedesktop/DBus org.freedesktop.DBus.ListNames |
                          grep -o '":[0-9.]*"' | tr -d '"'); do
            owner=$(dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus \
                        /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
                        "string:$name" 2>/dev/null | awk '/uint32/ {print $2}') || true  # a client may be gone by now
            [ "$owner" = "$2" ] && { echo "$name"; return; }
        done
        sleep 0.05
    done
}
# Ends process $1 with SIGTERM; fails unless it ends within 3 s with code 0.
end_with_term() {
    kill -TERM "$1"
    xs_wait_exit "$1" 3
    [ "$XS_EXIT" = 0 ] || fail "$2: exit code $XS_EXIT after SIGTERM: $(cat "$XS_TMP/program.log")"
}

real="unix:path=$XS_TMP/real_bus"
DBUS_SESSION_BUS_ADDRESS=$real xs_launch "$program"
pid=$XS_PID
xs_find_window "Тиволан" >/dev/null
connected=$(client_of "$real" "$pid")
[ -n "$connected" ] || fail "real bus: the program is not among its clients"
! grep -q "session bus" "$XS_TMP/program.log" || fail "real bus: $(cat "$XS_TMP/program.log")"
end_with_term "$pid" "real bus"
echo "real bus: the program is its client $connected; SIGTERM: exit code 0"

# No address, and no bus in the runtime directory: libdbus would have
# dbus-launch find the bus it runs for this display, or start one.
require_tool dbus-launch dbus-x11
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$XS_TMP/runtime-without-bus
mkdir -m 700 "$XDG_RUNTIME_DIR"
machine=$(cat /etc/machine-id 2>/dev/null || true)
[ -n "$machine" ] || machine=$(cat /var/lib/dbus/machine-id)
# dbus-launch records the bus it starts for a display in this file.
export HOME=$XS_TMP/home
mkdir -p "$HOME"
display=${DISPLAY#*:}
started="$HOME/.dbus/session-bus/$machine-${display%%.*}"

# None runs: none is started (it would serve no screen reader and outlive
# the program), and nothing is said. An empty address is no address, as
# libdbus reads it.
for given in unset empty; do
    name="no bus for the display, address $given"
    if [ "$given" = unset ]; then
        xs_launch "$program"
    else
        DBUS_SESSION_BUS_ADDRESS="" xs_launch "$program"
    fi
    pid=$XS_PID
    xs_find_window "Тиволан" >/dev/null
    [ ! -e "$started" ] || fail "$name: a bus was started: $(cat "$started")"
    ! grep -q "session bus" "$XS_TMP/program.log" || fail "$name: $(cat "$XS_TMP/program.log")"
    end_with_term "$pid" "$name"
    echo "$name: none started, nothing said; SIGTERM: exit code 0"
done

# One runs: the program is its client.
eval "$(dbus-launch --autolaunch="$machine" --sh-syntax --close-stderr)"
launched=$DBUS_SESSION_BUS_ADDRESS
XS_PIDS+=("$DBUS_SESSION_BUS_PID")
unset DBUS_SESSION_BUS_ADDRESS
[ -e "$started" ] || fail "dbus-launch recorded no bus in $started"
recorded=$(cat "$started")
xs_launch "$program"
pid=$XS_PID
xs_find_window "Тиволан" >/dev/null
connected=$(client_of "$launched" "$pid")
[ -n "$connected" ] || fail "the display's bus: the program is not among its clients"
[ "$(cat "$started")" = "$recorded" ] || fail "the display's bus: another bus was started"
! grep -q "session bus" "$XS_TMP/program.log" || fail "the display's bus: $(cat "$XS_TMP/program.log")"
end_with_term "$pid" "the display's bus"
echo "the display's bus: the program is its client $connected; SIGTERM: exit code 0"

# It is stopped, so it accepts and never answers: the window still appears.
kill -STOP "$DBUS_SESSION_BUS_PID"
xs_launch "$program"
pid=$XS_PID
xs_find_window "Тиволан" >/dev/null
grep -q "session bus does not answer" "$XS_TMP/program.log" ||
    fail "the display's bus stopped: not said: $(cat "$XS_TMP/program.log")"
end_with_term "$pid" "the display's bus stopped"
kill -CONT "$DBUS_SESSION_BUS_PID"
echo "the display's bus stopped: the window appeared; SIGTERM: exit code 0"

# An X display that accepts connections and never answers, asked for the bus
# dbus-launch runs for it: under a platform that needs no display, the program
# goes on without a bus, past the probe's 1.5 s; where the display is Qt's own,
# it says in one line that the X server does not answer and exits with code 1.
mute_x="$XS_TMP/mute_x.log"
python3 "$(dirname "$0")/../tools/mute_server.py" x11 silent >"$mute_x" 2>&1 &
XS_PIDS+=($!)
xs_wait_for_line "$mute_x" '[0-9][0-9]*' 10
mute=:$(head -n 1 "$mute_x")
DISPLAY=$mute xs_launch "$program" -platform offscreen
pid=$XS_PID
said() { grep -q "session bus does not answer" "$XS_TMP/program.log"; }
xs_wait_until 10 said || fail "offscreen, mute X display: $(cat "$XS_TMP/program.log")"
end_with_term "$pid" "offscreen, mute X display"
echo "offscreen, mute X display: going on without the bus; SIGTERM: exit code 0"
DISPLAY=$mute xs_launch "$program"
pid=$XS_PID
xs_wait_exit "$pid" 20
said=$(cat "$XS_TMP/program.log")
[ "$XS_EXIT" = 1 ] && [ "$said" = "tivolan: cannot open a window: the X server at $mute does not answer (waited 5 s)" ] ||
    fail "xcb, mute X display: exit code $XS_EXIT: $said"
echo "xcb, mute X display: $said"
echo "PASS"
