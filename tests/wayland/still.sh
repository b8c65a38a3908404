# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Sourced by the tests that drive still_form (still_main.cpp) under a
# compositor session.sh started: the program stopped at a place, commands sent
# to it on fd 3, its answers ("shown sub=1|0 left top") read from $tmp/out.

# start_still SCALE PLACE: the program stopped at PLACE; commands go to fd 3.
start_still() {
    scale=$1 place=$2
    mkfifo "$tmp/in"
    env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_SCALE_FACTOR=$scale \
        "$still_form" "$place" <"$tmp/in" >"$tmp/out" 2>"$tmp/client.log" &
    client=$!
    pids+=("$client")
    exec 3>"$tmp/in"
}
# wait_line N: until the program has said where the circle is N times.
wait_line() {
    for _ in $(seq 300); do
        [ "$(grep -c '^shown' "$tmp/out")" -ge "$1" ] && return 0
        kill -0 "$client" 2>/dev/null || fail "scale $scale, $place: the program ended: $(tail -n 3 "$tmp/client.log")"
        sleep 0.05
    done
    fail "scale $scale, $place: no answer $1"
}
# said N: the Nth answer's "sub=1|0"; place N: its "left,top".
said() { sed -n "$1p" "$tmp/out" | awk '{print $2}'; }
place_of() { sed -n "$1p" "$tmp/out" | awk '{print $3 "," $4}'; }
end_still() {
    exec 3>&-
    wait "$client" || fail "scale $scale, $place: exit code $?"
    rm -f "$tmp/in"
}
