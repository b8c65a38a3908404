#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The keys that press a focused button, as a keyboard user meets them: Return
# and keypad Enter press it as Space does, and Return in an edit changes
# nothing. Tab order: Пуск, Стоп, then the three edits.
source "$(dirname "$0")/xsession.sh"
program=$1

xs_start_x
xs_start_wm
xs_launch "$program"
pid=$XS_PID
window=$(xs_find_window "Тиволан")
read -r cx cy _ _ < <(xs_geometry "$window")

# Prints "left top" of the navy disc inside the field, in field coordinates.
circle() {
    xs_screenshot "$XS_TMP/shot.png"
    /usr/bin/convert "$XS_TMP/shot.png" -crop "705x385+$((cx + 8))+$((cy + 8))" +repage \
        -fill white +opaque "rgb(0,0,128)" -format '%@\n' info: |
        sed -E 's/^[0-9]+x[0-9]+\+([0-9-]+)\+([0-9-]+)$/\1 \2/'
}
# Waits up to 5 s for the circle to move away from where it is now.
moving() {
    local from now
    from=$(circle)
    for _ in $(seq 50); do
        now=$(circle)
        [ "$now" != "$from" ] && return 0
        sleep 0.1
    done
    return 1
}
# Waits up to 5 s for two looks in a row, 0.2 s apart, to find it in one place.
still() {
    local last now
    last=$(circle)
    for _ in $(seq 25); do
        sleep 0.2
        now=$(circle)
        [ "$now" = "$last" ] && return 0
        last=$now
    done
    return 1
}
press() { xdotool key --clearmodifiers "$@"; }

# Ticks run from the start; a step of 3 on the first edit sets the circle going.
xdotool mousemove --window "$window" 272 426 click 1
xdotool type -- "3"
moving || fail "the circle did not move with a step of 3"
read -r _ y0 < <(circle)

press Return
moving || fail "Return in the edit stopped the circle"
read -r _ y1 < <(circle)
[ "$y1" = "$y0" ] || fail "Return in the edit changed the vertical step ($y0 -> $y1)"
echo "Return in the edit: the circle goes on as before"

press Tab Tab Tab Tab  # the other two edits, Пуск, Стоп
press Return
still || fail "Return on Стоп did not stop the circle"
echo "Return on Стоп: stopped at $(circle)"

press Tab  # the first edit
press Return
still || fail "Return in the edit started the circle"

press shift+Tab shift+Tab  # Стоп, Пуск
press KP_Enter
moving || fail "keypad Enter on Пуск did not start the circle"
echo "keypad Enter on Пуск: moving"

press Tab
press space
still || fail "Space on Стоп did not stop the circle"
echo "Space on Стоп: stopped"

wmctrl -c "Тиволан"
xs_wait_exit "$pid" 5
[ "$XS_EXIT" = 0 ] || fail "exit code after closing: $XS_EXIT"
echo "PASS"
