#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Another program's clipboard whose owner never answers: the edit's context
# menu opens without asking it; a paste asks it once, the circle moving on
# while the program waits; once it has not answered it is not asked again
# until it takes the clipboard anew; the same for PRIMARY and the middle
# button; and an owner that answers has its text pasted.
source "$(dirname "$0")/xsession.sh"
program=$1
owner_helper=$2

xs_start_x
xs_start_wm
export QT_LOGGING_RULES="tivolan.clipboard.debug=true"
xs_launch "$program"
pid=$XS_PID
window=$(xs_find_window "Тиволан")

# Prints "left top" of the navy disc inside the field, from the client alone.
circle() {
    xwd -silent -id "$window" | /usr/bin/convert xwd:- -depth 8 -crop "705x385+8+8" +repage \
        -fill white +opaque "rgb(0,0,128)" -format '%@\n' info: |
        sed -E 's/^[0-9]+x[0-9]+\+([0-9-]+)\+([0-9-]+)$/\1 \2/'
}
not_at() { local now; now=$(circle); [ -n "$now" ] && [ "$now" != "$1" ]; }
settled() { local a b; a=$(circle); b=$(circle); [ -n "$a" ] && [ "$a" = "$b" ]; }
edit_at() { case $1 in 1) echo 272 ;; 2) echo 384 ;; 3) echo 496 ;; esac; }
click_edit() { xdotool mousemove --window "$window" "$(edit_at "$1")" 426 click "${2:-1}"; }
said() { grep -qF -- "$1" "$XS_TMP/program.log"; }
wait_said() { xs_wait_until "$2" said "$1" || fail "the program did not say '$1': $(cat "$XS_TMP/program.log")"; }
requests() { grep -c "^request $1 " "$XS_TMP/owner.log" || true; }
# Menus the program shows: its visible windows but the main one.
menus() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$window" || true; }
menu_open() { [ -n "$(menus)" ]; }
menu_closed() { [ -z "$(menus)" ]; }

# The circle set moving: steps typed into the empty first two edits (no
# selection is made, so the X11 selection stays whoever's it is).
click_edit 1
xdotool type 3
click_edit 2
xdotool type 2
start=$(circle)
xs_wait_until 10 not_at "$start" || fail "the circle does not move with steps 3 and 2"

# An owner of CLIPBOARD and PRIMARY that answers nothing; told to take both
# anew through a pipe.
mkfifo "$XS_TMP/owner.in"
"$owner_helper" silent <"$XS_TMP/owner.in" >"$XS_TMP/owner.log" 2>&1 &
owner=$!
XS_PIDS+=("$owner")
exec 5>"$XS_TMP/owner.in"
xs_wait_for_line "$XS_TMP/owner.log" owner 10

# The context menu opens without a question to the owner.
click_edit 3 3
xs_wait_until 20 menu_open || fail "no context menu after a right click"
[ "$(requests CLIPBOARD)" = 0 ] || fail "the context menu asked the clipboard's owner: $(cat "$XS_TMP/owner.log")"
echo "context menu: open, the owner not asked"
xdotool key Escape
xs_wait_until 10 menu_closed || fail "Escape did not close the context menu"

# Ctrl+V asks once; the circle moves on before the program gives up.
click_edit 3
xdotool key ctrl+v
xs_wait_for_line "$XS_TMP/owner.log" "request CLIPBOARD TARGETS" 10
during=$(circle)
xs_wait_until 10 not_at "$during" || fail "the circle stood still while the paste waited"
! said "did not answer" || fail "the circle moved only once the wait was over: $(cat "$XS_TMP/program.log")"
echo "Ctrl+V: the owner asked, the circle moves on meanwhile"
wait_said "did not answer within" 30
[ "$(requests CLIPBOARD)" = 1 ] || fail "one paste asked more than once: $(cat "$XS_TMP/owner.log")"

# The next paste does not ask the owner that did not answer.
xdotool key ctrl+v
wait_said "CLIPBOARD: not asked: its owner" 10
[ "$(requests CLIPBOARD)" = 1 ] || fail "the silent owner was asked again: $(cat "$XS_TMP/owner.log")"
echo "Ctrl+V again: the silent owner not asked"

# Once it takes the clipboard anew, it is asked again, once.
echo again >&5
xs_wait_for_line "$XS_TMP/owner.log" "owner again" 10
xdotool key ctrl+v
xs_wait_until 10 eval '[ "$(requests CLIPBOARD)" = 2 ]' ||
    fail "the new owner's clipboard was not asked for: $(cat "$XS_TMP/owner.log")"
echo "after a new copy: asked again"

# The middle button pastes PRIMARY: the same once.
click_edit 2 2
xs_wait_for_line "$XS_TMP/owner.log" "request PRIMARY TARGETS" 10
wait_said "PRIMARY: its owner 0x" 30
click_edit 2 2
wait_said "PRIMARY: not asked: its owner" 10
[ "$(requests PRIMARY)" = 1 ] || fail "PRIMARY's silent owner was asked again: $(cat "$XS_TMP/owner.log")"
echo "middle button: asked once, then not again"

# An owner that answers: its "0" pasted over the interval stops the circle.
kill "$owner"
exec 5>&-
"$owner_helper" text=0 >"$XS_TMP/answering.log" 2>&1 &
XS_PIDS+=($!)
xs_wait_for_line "$XS_TMP/answering.log" owner 10
click_edit 3
xdotool key ctrl+a ctrl+v
xs_wait_for_line "$XS_TMP/answering.log" "request CLIPBOARD UTF8_STRING" 10
xs_wait_until 10 settled || fail "the pasted interval 0 did not stop the circle"
here=$(circle)
for _ in $(seq 10); do [ "$(circle)" = "$here" ] || fail "the circle moves after 0 was pasted"; done
echo "an answering owner: its text pasted"
kill -0 "$pid" || fail "the program ended: $(cat "$XS_TMP/program.log")"
echo "PASS"
