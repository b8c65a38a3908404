#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The decoration the program draws, under a compositor with a real pointer:
# COMPOSITOR (weston-x11 or mutter-nested) nested in a private Xvfb, its seat's
# pointer and keyboard driven with xdotool there; the program under
# QT_SCALE_FACTOR=SCALE where one is given.
# - The window menu: a right click on the title bar opens the compositor's
#   where it says it shows one (mutter from xdg_wm_base version 5, Debian 13),
#   and the program's own elsewhere (weston says it shows none; mutter 43 and
#   weston 10, Debian 12, cannot say). The compositor's is asked for with the
#   press's serial even where the release came in the same read, at the
#   pressed point in the compositor's pixels. (mutter on its own draws no
#   menu: GNOME Shell does, and it cannot run here, so the request is what is
#   checked.) Under weston, Alt+Space opens the program's own (mutter takes
#   Alt+Space for itself).
# - Under weston, which draws the cursor into its output, read from the
#   screenshots: over the border the resize cursor, over the title bar and the
#   client the arrow, also when the pointer comes from the border; and at a
#   tiny size each press on the border starts a resize by one edge per side,
#   the outermost column and row their own.
# Skipped (77) where the compositor cannot start.
program=$1
compositor=${2:-weston-x11}
scale=${3:-1}
source "$(dirname "$0")/session.sh"
require_tool Xvfb xvfb
require_tool xdotool xdotool
require_tool xwd x11-apps
require_tool xwininfo x11-utils
require_tool /usr/bin/convert imagemagick
require_tool python3 python3
here=$(dirname "$0")

mkfifo "$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -noreset -nolisten tcp 3>"$tmp/displayfd" \
    >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 number <"$tmp/displayfd" || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$number"
start_compositor "$compositor"
case $compositor in
    weston-x11) title='"Weston Compositor' ;;
    mutter-nested) title='"mutter"' ;;
    *) fail "no nested compositor called $compositor" ;;
esac
output=""
for _ in $(seq 200); do
    output=$(xwininfo -root -children 2>/dev/null | awk -v t="$title" 'index($0, t) {print $1; exit}')
    [ -n "$output" ] && break
    sleep 0.05
done
[ -n "$output" ] || fail "$compositor's window did not appear in the X server"

size='732, 479'
if [ "$scale" = 1 ]; then
    start_client "$program"
else
    start_client env QT_SCALE_FACTOR="$scale" "$program"
    size='[0-9]+, [0-9]+'
fi
wait_for_log "set_window_geometry\\(0, 0, $size\\)" ||
    fail "the window did not come up: $(grep -v '^\[' "$tmp/client.log" | tail -n 5)"
wait_for_log 'wl_surface[@#][0-9]+\.commit' || fail "the window was never drawn"

shot() { xwd -silent -id "$output" | /usr/bin/convert xwd:- "$@"; }
# Moves the X pointer to X Y of the compositor's output. Nested mutter follows
# a pointer warped into its window but not one warped within it: there the
# move is made as the pointer's own motion.
read -r output_x output_y output_w output_h <<<"$(xwininfo -id "$output" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
         /Width/ {w=$NF} /Height/ {h=$NF} END {print x, y, w, h}')"
move_to() {
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell)"
    if [ "$compositor" = mutter-nested ] && ((X >= output_x && X < output_x + output_w &&
        Y >= output_y && Y < output_y + output_h)); then
        xdotool mousemove_relative -- $((output_x + $1 - X)) $((output_y + $2 - Y))
    else
        xdotool mousemove --window "$output" "$1" "$2"
    fi
}
# The field, aqua, is the window's landmark: the pointer is put into it, and
# the window's place is had from where the program is told it entered. Near
# enough its top left: the first run of 600 aqua pixels (the title bar's icon
# has aqua too, in shorter runs).
find_field() {
    shot ppm:- | python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
import ppm
image = ppm.Image(sys.stdin.buffer.read())
run = bytes((0, 255, 255)) * 600
for y in range(image.height):
    row = image.pixels[3 * y * image.width : 3 * (y + 1) * image.width]
    x = row.find(run)
    while x >= 0 and x % 3:
        x = row.find(run, x + 1)
    if x >= 0:
        print(x // 3, y)
        break
' "$here/../tools"
}
field=""
for _ in $(seq 100); do
    field=$(find_field)
    [ -n "$field" ] && break
    sleep 0.1
done
[ -n "$field" ] || fail "no field in $compositor's output"
read -r fx fy <<<"$field"

motions() { grep -Ec 'wl_pointer[@#][0-9]+\.(motion|enter)\(' "$tmp/client.log"; }
# Where the program was last told the pointer stands on its surface: "x y".
told() {
    last_in_log 'wl_pointer[@#][0-9]+\.(enter\([0-9]+, wl_surface[@#][0-9]+|motion\([0-9]+), [0-9.]+, [0-9.]+' |
        sed -E 's/.*, ([0-9]+)(\.[0-9]+)?, ([0-9]+)(\.[0-9]+)?$/\1 \3/'
}
# The window's place: the pointer enters the compositor's output anew from off
# it (the compositor takes the X pointer's place on entering and follows its
# motion from there on), and the place the program is told gives the
# window's. The compositor may still be showing the window in (weston's map
# animation zooms it): the place holds once a second point is told where it
# lies. A compositor may drop the entry while it shows the window in (mutter
# 48 does): without word of it within 2 s the pointer enters anew.
placed=""
for _ in $(seq 50); do
    before=$(motions)
    xdotool mousemove 1599 1199
    move_to $((fx + 40)) $((fy + 40))
    for _ in $(seq 40); do [ "$(motions)" -gt "$before" ] && break; sleep 0.05; done
    [ "$(motions)" -gt "$before" ] || continue
    read -r sx sy <<<"$(told)"
    [ -n "${sx:-}" ] || continue
    ox=$((fx + 40 - sx)) oy=$((fy + 40 - sy))
    before=$(motions)
    move_to $((ox + 100)) $((oy + 100))
    for _ in $(seq 40); do [ "$(motions)" -gt "$before" ] && break; sleep 0.05; done
    if [ "$(told)" = "100 100" ]; then placed=1; break; fi
    sleep 0.1
done
[ -n "$placed" ] || fail "the pointer's place on the window never settled: told $(told)"
echo "window at $ox,$oy in $compositor's output"

# Moves the pointer to the window's point X Y and waits until the program has
# been told.
point() {
    local before X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell)"
    [ "$X,$Y" = "$((ox + $1)),$((oy + $2))" ] && return 0
    before=$(motions)
    move_to $((ox + $1)) $((oy + $2))
    for _ in $(seq 200); do
        [ "$(motions)" -gt "$before" ] && return 0
        sleep 0.05
    done
    fail "the pointer's move to $1,$2 did not reach the program"
}
# crop X Y FILE: the 48 x 48 pixels around the window's point X Y, it 20 px
# in from the top left (less at the output's edge).
crop() {
    local x=$((ox + $1 - 20)) y=$((oy + $2 - 20))
    ((x < 0)) && x=0
    ((y < 0)) && y=0
    shot -crop "48x48+$x+$y" +repage "ppm:$3"
}
# stable_crop X Y FILE [DIFFERENT]: a crop that two looks in a row agree on
# (and, given DIFFERENT, that differs from it): weston has drawn the cursor.
stable_crop() {
    for _ in $(seq 100); do
        crop "$1" "$2" "$3"
        crop "$1" "$2" "$3.again"
        if cmp -s "$3" "$3.again" && { [ -z "${4:-}" ] || ! cmp -s "$3" "$4"; }; then return 0; fi
        sleep 0.05
    done
    fail "the picture at $1,$2 did not settle"
}
# shape_at X Y FROM_X FROM_Y: the pointer's shape at the window's point X Y,
# coming there from FROM (at least 48 px away).
shape_at() {
    point "$3" "$4"
    stable_crop "$1" "$2" "$tmp/away.ppm"
    point "$1" "$2"
    stable_crop "$1" "$2" "$tmp/there.ppm" "$tmp/away.ppm"
    local px=20 py=20
    ((ox + $1 < 20)) && px=$((ox + $1))
    ((oy + $2 < 20)) && py=$((oy + $2))
    python3 "$here/cursor_shape.py" "$tmp/away.ppm" "$tmp/there.ppm" "$px" "$py"
}

if [ "$compositor" = weston-x11 ]; then
    # where  x y  from x y  shape
    cases=(
        "the left border    1 240   300 240  horizontal"
        "the client         300 240   1 240  arrow"
        "the right border   730 240 300 240  horizontal"
        "the top border     300 1   300 240  vertical"
        "the title bar      300 12  200 1    arrow"
        "the client         300 200 300 1    arrow"
        "the bottom border  300 477 300 200  vertical"
        "the top left corner 1 1    300 200  diagonal"
        "the title bar      200 12  1 1      arrow"
    )
    for row in "${cases[@]}"; do
        read -r -a words <<<"$row"
        n=${#words[@]}
        expected=${words[n - 1]} from_y=${words[n - 2]} from_x=${words[n - 3]}
        y=${words[n - 4]} x=${words[n - 5]} where="${words[*]:0:n-5}"
        read -r shape box <<<"$(shape_at "$x" "$y" "$from_x" "$from_y")"
        echo "$where ($x,$y, from $from_x,$from_y): $shape $box"
        [ "$shape" = "$expected" ] || fail "over $where the cursor is $shape ($box), not $expected"
    done
fi

# The window menu. The compositor's is asked for on the right button's press
# with that press's serial, at the pressed point; the program's own is a
# popup, closed by Escape.
shell_version=$(grep -Eo 'global\([0-9]+, "xdg_wm_base", [0-9]+\)' "$tmp/client.log" | head -n 1 |
    sed -E 's/.*, ([0-9]+)\)$/\1/')
[ -n "$shell_version" ] || fail "the compositor offered no xdg_wm_base"
expected_menu=program
[ "$compositor" = mutter-nested ] && [ "$shell_version" -ge 5 ] && expected_menu=compositor
echo "xdg_wm_base version $shell_version: expecting the $expected_menu's window menu"
# A shell that can tell its capabilities is asked once the first frame is up,
# with an unmapped toplevel of the program's that then goes.
if [ "$shell_version" -ge 5 ]; then
    wait_for_log 'xdg_toplevel[@#][0-9]+\.destroy\(' ||
        fail "the compositor was never asked whether it shows a window menu"
fi
popups() { grep -Ec 'get_popup\(' "$tmp/client.log"; }
popups_gone() { grep -Ec 'xdg_popup[@#][0-9]+\.destroy\(' "$tmp/client.log"; }
asked() { grep -Ec 'xdg_toplevel[@#][0-9]+\.show_window_menu\(' "$tmp/client.log"; }
menu_opens() {
    local before=$1 how=$2
    for _ in $(seq 200); do
        [ "$(popups)" -gt "$before" ] && break
        sleep 0.05
    done
    [ "$(popups)" -gt "$before" ] || fail "$how opened no window menu"
}
point 300 240
xdotool click 1
stable_crop 340 60 "$tmp/no_menu.ppm"
before=$(popups) before_asked=$(asked)
point 301 13
if [ "$expected_menu" = compositor ]; then
    # The program stopped while the button goes down and up: it reads the
    # press and the release at once, as after a quick tap.
    kill -STOP "$client"
    xdotool mousedown 3 mouseup 3
    kill -CONT "$client"
    for _ in $(seq 200); do [ "$(asked)" -gt "$before_asked" ] && break; sleep 0.05; done
    [ "$(asked)" -gt "$before_asked" ] ||
        fail "a right click on the title bar did not ask for the compositor's menu"
    request=$(last_in_log 'show_window_menu\([^)]*\)')
    press=$(last_in_log 'wl_pointer[@#][0-9]+\.button\([0-9]+, [0-9]+, 273, 1\)' |
        sed -E 's/.*button\(([0-9]+),.*/\1/')
    [[ $request =~ ^show_window_menu\(wl_seat[@#][0-9]+,\ ([0-9]+),\ (-?[0-9]+),\ (-?[0-9]+)\)$ ]] ||
        fail "an unreadable request: $request"
    [ "${BASH_REMATCH[1]}" = "$press" ] ||
        fail "the menu was asked for with serial ${BASH_REMATCH[1]}, not the press's $press"
    [ "${BASH_REMATCH[2]},${BASH_REMATCH[3]}" = "301,13" ] ||
        fail "the menu was asked for at ${BASH_REMATCH[2]},${BASH_REMATCH[3]}, not where pressed"
    # A popup of the program's own would come while the press is handled:
    # before the program is told of the next move.
    point 300 240
    [ "$(popups)" = "$before" ] || fail "the program showed its own menu as well"
    echo "right click on the title bar: the compositor's window menu ($request)"
else
    xdotool click 3
    menu_opens "$before" "a right click on the title bar"
    [ "$(asked)" = "$before_asked" ] ||
        fail "the compositor's menu was asked for: $(last_in_log 'show_window_menu\([^)]*\)')"
    stable_crop 340 60 "$tmp/menu.ppm" "$tmp/no_menu.ppm"
    echo "right click on the title bar: the program's window menu"
    gone=$(popups_gone)
    xdotool key Escape
    for _ in $(seq 200); do [ "$(popups_gone)" -gt "$gone" ] && break; sleep 0.05; done
    [ "$(popups_gone)" -gt "$gone" ] || fail "Escape did not close the window menu"
fi
if [ "$compositor" = weston-x11 ]; then
    before=$(popups)
    xdotool key alt+space
    menu_opens "$before" "Alt+Space"
    echo "Alt+Space: the window menu"
    xdotool key Escape
fi

if [ "$compositor" = weston-x11 ]; then
    # At a tiny size: the bottom right corner dragged to near the top left.
    point 730 477
    xdotool mousedown 1
    for step in 500 250 100 10 3; do move_to $((ox + step)) $((oy + step)); sleep 0.1; done
    xdotool mouseup 1
    for _ in $(seq 100); do
        read -r w h <<<"$(last_in_log 'set_window_geometry\(0, 0, [0-9]+, [0-9]+\)' |
            sed -E 's/.*\(0, 0, ([0-9]+), ([0-9]+)\)/\1 \2/')"
        [ "$w" -lt 16 ] && [ "$h" -lt 16 ] && break
        sleep 0.05
    done
    [ "$w" -lt 16 ] && [ "$h" -lt 16 ] || fail "the window did not get tiny: $w x $h"
    echo "tiny: $w x $h"
    resizes() { grep -Ec 'xdg_toplevel[@#][0-9]+\.resize\(' "$tmp/client.log"; }
    # Each press on the border starts one resize, by one edge per side; the
    # outermost column and row take their own side.
    for ((y = 0; y < h; ++y)); do
        for ((x = 0; x < w; ++x)); do
            ((x < 4 || x >= w - 4 || y < 4 || y >= h - 4)) || continue
            before=$(resizes)
            point "$x" "$y"
            xdotool click 1
            for _ in $(seq 200); do [ "$(resizes)" -gt "$before" ] && break; sleep 0.05; done
            [ "$(resizes)" -gt "$before" ] || fail "a press at $x,$y of $w x $h started no resize"
            edges=$(last_in_log 'xdg_toplevel[@#][0-9]+\.resize\([^)]*\)' | sed -E 's/.*, ([0-9]+)\)$/\1/')
            case $edges in 1 | 2 | 4 | 5 | 6 | 8 | 9 | 10) ;; *) fail "a press at $x,$y of $w x $h: edges $edges" ;; esac
            ((x == 0)) && ! ((edges & 4)) && fail "a press at $x,$y of $w x $h: edges $edges, not the left"
            ((x == w - 1)) && ! ((edges & 8)) && fail "a press at $x,$y of $w x $h: edges $edges, not the right"
            ((y == 0)) && ! ((edges & 1)) && fail "a press at $x,$y of $w x $h: edges $edges, not the top"
            ((y == h - 1)) && ! ((edges & 2)) && fail "a press at $x,$y of $w x $h: edges $edges, not the bottom"
        done
    done
    ! grep -q "Invalid edges" "$tmp/client.log" || fail "Qt rejected edges: $(grep "Invalid edges" "$tmp/client.log" | head -n 1)"
    echo "tiny: every press on the border resizes by one edge per side"
fi

end_client
echo "PASS"
