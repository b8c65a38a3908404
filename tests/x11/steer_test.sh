#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Steering the circle as a user does: click into the edits and type (Latin and
# Cyrillic), press the buttons, and follow the circle on screenshots. Every
# wait is a bounded poll for what the screen shows.
source "$(dirname "$0")/xsession.sh"
require_tool setxkbmap x11-xkb-utils
program=$1

xs_start_x
xs_start_wm
# A Russian layout beside the US one, as a Russian user has: xdotool then finds
# the Cyrillic letters in the keymap instead of changing it for each of them.
setxkbmap -layout us,ru || fail "setxkbmap could not set the layouts"
xs_launch "$program"
pid=$XS_PID
window=$(xs_find_window "Тиволан")

# The client area only: a fraction of the screen, so a look costs little.
look() { xwd -silent -id "$window" | /usr/bin/convert xwd:- -depth 8 "png:$1"; }

# Prints "left top" of the navy disc inside the field, in field coordinates.
circle() {
    look "$XS_TMP/shot.png"
    /usr/bin/convert "$XS_TMP/shot.png" -crop "705x385+8+8" +repage \
        -fill white +opaque "rgb(0,0,128)" -format '%@\n' info: |
        sed -E 's/^[0-9]+x[0-9]+\+([0-9-]+)\+([0-9-]+)$/\1 \2/'
}
edit_of() { case $1 in 1) echo 224 ;; 2) echo 336 ;; 3) echo 448 ;; esac; }
# Prints how far right the text (and caret) of edit $1 reaches, in pixels from
# the edit's inner left edge; 0 for an empty edit without caret.
text_reach() {
    look "$XS_TMP/edit.png"
    local box
    box=$(/usr/bin/convert "$XS_TMP/edit.png" -crop "89x15+$(($(edit_of "$1") + 4))+419" \
        +repage -colorspace Gray -threshold 50% -format '%@' info: 2>/dev/null)
    case $box in
        0x0* | 89x15+0+0) echo 0 ;;
        *) echo "$box" | sed -E 's/^([0-9]+)x[0-9]+\+([0-9]+)\+.*/\1 \2/' | awk '{print $1 + $2}' ;;
    esac
}

# poll SECONDS COMMAND...: runs the command every 50 ms until it succeeds.
poll() {
    local tries=$(($1 * 20))
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
at() { [ "$(circle)" = "$1 $2" ]; }
not_at() { local now; now=$(circle); [ -n "$now" ] && [ "$now" != "$1 $2" ]; }
# Succeeds when two screenshots in a row show the circle in the same place,
# and sets sx, sy to it.
settled() {
    local a b
    a=$(circle)
    b=$(circle)
    [ -n "$a" ] && [ "$a" = "$b" ] || return 1
    read -r sx sy <<<"$a"
}
# stays_at X Y: the circle is at X Y on each of ten screenshots (the ticks run
# every 5 ms, so a moving circle shows on the next one).
stays_at() {
    for _ in $(seq 10); do at "$1" "$2" || return 1; done
}
reach_above() { [ "$(text_reach "$1")" -gt "$2" ]; }
reach_at_most() { [ "$(text_reach "$1")" -le "$2" ]; }

click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click_button() { case $1 in start) click_at 45 428 ;; stop) click_at 133 428 ;; esac; }
# Clicks into edit $1 and empties it; the caret then stands at its left.
clear_edit() {
    click_at $(($(edit_of "$1") + 48)) 426
    xdotool key --clearmodifiers ctrl+a BackSpace
    poll 5 reach_at_most "$1" 3 || fail "edit $1 was not emptied"
}
# type_into EDIT TEXT: types TEXT after the edit's text, one character at a
# time, each seen in the edit before the next.
type_into() {
    local edit=$1 text=$2 i before
    for ((i = 0; i < ${#text}; ++i)); do
        before=$(text_reach "$edit")
        xdotool type -- "${text:i:1}"
        poll 5 reach_above "$edit" $((before + 2)) ||
            fail "'${text:i:1}' of '$text' did not show in edit $edit"
    done
}
stop_and_settle() {
    click_button stop
    poll 5 settled || fail "the circle did not come to rest after Стоп"
}
# Presses Пуск, waits until the circle leaves X Y, presses Стоп and waits until
# it rests; sx, sy are where.
run_a_while() {
    click_button start
    poll 5 not_at "$1" "$2" || fail "Пуск did not move the circle from $1 $2"
    stop_and_settle
}

poll 5 settled || fail "no circle at rest in the field"
x0=$sx y0=$sy
echo "circle at rest: $x0 $y0"
stays_at "$x0" "$y0" || fail "the circle moved with both steps 0"

# The edit labelled for the vertical step moves the circle horizontally.
click_button stop
clear_edit 1
type_into 1 "7"
stays_at "$x0" "$y0" || fail "the circle moved while stopped"
run_a_while "$x0" "$y0"
x1=$sx y1=$sy
echo "after 7 on the first edit: $x1 $y1"
[ "$y1" = "$y0" ] || fail "the first edit moved the circle vertically"
[ $(((x1 - x0) % 7)) = 0 ] && [ "$x1" -ne "$x0" ] || fail "horizontal travel $x0 -> $x1 is not in steps of 7"
stays_at "$x1" "$y1" || fail "the circle moved after Стоп"

# The edit labelled for the horizontal step moves it vertically, upward for -5.
clear_edit 1
clear_edit 2
type_into 2 "-5"
run_a_while "$x1" "$y1"
x2=$sx y2=$sy
echo "after -5 on the second edit: $x2 $y2"
[ "$x2" = "$x1" ] || fail "the second edit moved the circle horizontally"
[ "$y2" -lt "$y1" ] && [ $(((y1 - y2) % 5)) = 0 ] || fail "vertical travel $y1 -> $y2 is not upward by 5s"

# Cyrillic in the interval edit reads as 0: no ticks, whatever Пуск says. The
# Cyrillic letters are typed first and seen in the edit before the "5" that
# would set the ticks going were they lost.
clear_edit 3
type_into 3 "Шаг"
type_into 3 "5"
click_button start
stays_at "$x2" "$y2" || fail "the circle moved with a Cyrillic interval"
clear_edit 3
type_into 3 "5"
poll 5 not_at "$x2" "$y2" || fail "an interval of 5 did not start the ticks again"
echo "after interval 5: $(circle)"

wmctrl -c "Тиволан"
xs_wait_exit "$pid" 5
[ "$XS_EXIT" = 0 ] || fail "exit code after closing: $XS_EXIT"
echo "PASS"
