#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The program as a user sees it: under openbox its frame stands at 292,173 and
# measures 732 x 479, the field and the circle are where they belong on the
# screen, and closing the window ends the program with exit code 0.
source "$(dirname "$0")/xsession.sh"
program=$1
shot=${2:-$XS_TMP/window.png}

xs_start_x
xs_start_wm
xs_launch "$program"
pid=$XS_PID

window=$(xs_find_window "Тиволан")
frame=$(xs_frame_of "$window")
read -r fx fy fw fh < <(xs_geometry "$frame")
[ "$fx $fy $fw $fh" = "292 173 732 479" ] || fail "frame is at $fx,$fy size ${fw}x$fh"
read -r cx cy cw ch < <(xs_geometry "$window")
echo "frame 292,173 732x479; client at $cx,$cy size ${cw}x$ch"

# Once the first frame is painted (the field's fill inside its bevel), look at it.
painted() {
    xs_screenshot "$shot" && [ "$(xs_pixel "$shot" $((cx + 20)) $((cy + 20)))" = "0,255,255" ]
}
xs_wait_until 5 painted || fail "the field was not painted"
check() {  # x y (client coordinates) expected-rgb what
    local got
    got=$(xs_pixel "$shot" $((cx + $1)) $((cy + $2)))
    [ "$got" = "$3" ] || fail "$4 at $1,$2 is $got, not $3"
}
check 18 18 "0,255,255" "the field"
check 700 380 "0,255,255" "the field's far corner"
check $((8 + 288)) $((8 + 320)) "0,0,128" "the circle's centre"
check $((8 + 288)) $((8 + 288)) "0,0,0" "the circle's outline"
check $((8 + 257)) $((8 + 289)) "0,255,255" "the corner of the circle's box"

wmctrl -c "Тиволан" || fail "wmctrl could not close the window"
xs_wait_exit "$pid" 5
[ "$XS_EXIT" = 0 ] || fail "exit code after closing: $XS_EXIT"
[ ! -s "$XS_TMP/program.log" ] || { echo "program said:"; cat "$XS_TMP/program.log"; }
echo "PASS"
