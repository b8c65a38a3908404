#!/usr/bin/env bash
# Steering the circle as a user does: click into the edits and type (Latin and
# Cyrillic), press the buttons, and follow the circle on screenshots.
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
click_at() {  # client x y
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.15
}
click_button() { case $1 in start) click_at 45 428 ;; stop) click_at 133 428 ;; esac; }
edit_of() { case $1 in 1) echo 272 ;; 2) echo 384 ;; 3) echo 496 ;; esac; }
type_into() {  # edit-number text [delay between keys, ms]
    click_at "$(edit_of "$1")" 426
    xdotool key --clearmodifiers ctrl+a BackSpace
    [ -z "$2" ] || xdotool type --delay "${3:-12}" -- "$2"
    sleep 0.3
}

read -r x0 y0 < <(circle)
echo "circle at rest: $x0 $y0"
[ -n "$x0" ] || fail "no circle in the field"
sleep 0.2
[ "$(circle)" = "$x0 $y0" ] || fail "the circle moved with both steps 0"

# The edit labelled for the vertical step moves the circle horizontally.
click_button stop
type_into 1 "7"
[ "$(circle)" = "$x0 $y0" ] || fail "the circle moved while stopped"
click_button start
sleep 0.2
click_button stop
read -r x1 y1 < <(circle)
echo "after 7 on the first edit: $x1 $y1"
[ "$y1" = "$y0" ] || fail "the first edit moved the circle vertically"
[ $(( (x1 - x0) % 7 )) = 0 ] && [ "$x1" -ne "$x0" ] || fail "horizontal travel $x0 -> $x1 is not in steps of 7"
sleep 0.2
[ "$(circle)" = "$x1 $y1" ] || fail "the circle moved after Стоп"

# The edit labelled for the horizontal step moves it vertically, upward for -5.
type_into 1 ""
type_into 2 "-5"
click_button start
sleep 0.15
click_button stop
read -r x2 y2 < <(circle)
echo "after -5 on the second edit: $x2 $y2"
[ "$x2" = "$x1" ] || fail "the second edit moved the circle horizontally"
[ "$y2" -lt "$y1" ] && [ $(( (y1 - y2) % 5 )) = 0 ] || fail "vertical travel $y1 -> $y2 is not upward by 5s"

# Cyrillic in the interval edit reads as 0: no ticks, whatever Пуск says. The
# text is "Шаг5": were the Cyrillic keys lost on the way (xdotool types them
# through a keymap change, which a loaded machine sometimes drops), "5" would
# set the ticks going. Input lost that way is tried again, at most three times;
# a program that misread the text would fail every time.
still=""
for attempt in 1 2 3; do
    click_button stop
    type_into 3 "Шаг5" 80
    sleep 1
    read -r xs ys < <(circle)
    click_button start
    sleep 0.3
    if [ "$(circle)" = "$xs $ys" ]; then still=yes; break; fi
    echo "attempt $attempt: the circle moved; typing again"
    # STEER_DEBUG=PREFIX keeps the screenshot of each failed attempt.
    [ -z "${STEER_DEBUG:-}" ] || cp "$XS_TMP/shot.png" "$STEER_DEBUG.$attempt.png"
done
[ -n "$still" ] || fail "the circle moved with a Cyrillic interval"
read -r x2 y2 < <(circle)
type_into 3 "5"
sleep 0.2
read -r x3 y3 < <(circle)
[ "$y3" != "$y2" ] || fail "an interval of 5 did not start the ticks again"
echo "after interval 5: $x3 $y3"

wmctrl -c "Тиволан"
xs_wait_exit "$pid" 5
[ "$XS_EXIT" = 0 ] || fail "exit code after closing: $XS_EXIT"
echo "PASS"
