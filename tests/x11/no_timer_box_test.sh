#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Out of descriptors under X11: "Пуск" with no timer to be had shows a readable
# error box, OK closes it from the keyboard, the next start that gets a timer
# moves the circle again, and SIGTERM ends the program, also while the box is
# open. Started at the lowest limit start-up accepts, the program ticks and
# its windows are drawn (the edits' context menu).
# By default the windows use MIT-SHM, where every window shown needs a
# descriptor of its own; with "connection" after the program, their images go
# over the connection (QT_XCB_NO_MITSHM=1) and need none.
source "$(dirname "$0")/xsession.sh"
program=$1
if [ "${2:-}" = connection ]; then
    export QT_XCB_NO_MITSHM=1
else
    unset QT_XCB_NO_MITSHM
fi

# A program frozen waiting for a descriptor ignores SIGTERM: end it for sure.
fail() {
    [ -z "${pid:-}" ] || kill -KILL "$pid" 2>/dev/null || true
    echo "FAIL: $*" >&2
    exit 1
}

# Timer descriptors of process $1: the tick timer's and the frame clock's.
timer_count() { ls -l "/proc/$1/fd" 2>/dev/null | grep -c 'anon_inode:\[timerfd\]'; }
lowest_free_fd() {
    local fd=0
    while [ -e "/proc/$1/fd/$fd" ]; do fd=$((fd + 1)); done
    echo "$fd"
}
# The program's visible top-level windows but the main one, named like $3.
other_windows() {
    xdotool search --all --onlyvisible --pid "$1" --name "${3:-.*}" 2>/dev/null | grep -vx "$2"
}
# Dumps window $1 into $2 (PNG).
window_shot() { xwd -silent -id "$1" | /usr/bin/convert xwd:- -depth 8 "png:$2"; }
# What fraction of image $1's pixels the fx expression $2 holds for. With -fx,
# ImageMagick 7.1's convert (Debian 13) writes a stray line before the value.
fraction() { /usr/bin/convert "$1" -fx "$2" -format '%[fx:mean]\n' info: | tail -n 1; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; }

xs_start_x
xs_start_wm

# Starts the program with steps of 5, stops it, lowers the soft limit to the
# lowest free descriptor and presses "Пуск": sets pid, main, running, soft and
# box, the error box that says no timer could be had.
box=""
find_box() { box=$(other_windows "$pid" "$main" "^Тиволан$" | head -n 1); [ -n "$box" ]; }
no_timer() { [ "$(timer_count "$1")" -lt "$running" ]; }
open_box() {
    xs_launch "$program"
    pid=$XS_PID
    main=$(xs_find_window "Тиволан")
    click "$main" 270 426 && xdotool type 5
    click "$main" 380 426 && xdotool type 5
    running=$(timer_count "$pid")
    click "$main" 130 428  # Стоп: the timer gives its descriptor back
    xs_wait_until 5 no_timer "$pid" || fail "the timer kept its descriptor"
    soft=$(prlimit --pid "$pid" --nofile --noheadings --output SOFT)
    local free
    free=$(lowest_free_fd "$pid")
    prlimit --pid "$pid" --nofile="$free": || fail "prlimit could not lower the limit"
    echo "descriptor limit lowered from $soft to $free, the lowest free number"
    click "$main" 45 428  # Пуск
    xs_wait_until 10 find_box || fail "no error box appeared: $(tail -c 3000 "$XS_TMP/program.log")"
}

# 1. The box when "Пуск" finds no descriptor for the timer.
open_box
[ "$(xdotool getwindowname "$box")" = "Тиволан" ] || fail "the box's title is $(xdotool getwindowname "$box")"
shot=$XS_TMP/box.png
# Readable: some text (dark, but not all dark) on a light face.
readable() {
    local dark
    dark=$(fraction "$1" 'r<0.3&&g<0.3&&b<0.3')
    at_least "$dark" 0.005 && ! at_least "$dark" 0.5 &&
        at_least "$(fraction "$1" 'r>0.8&&g>0.8&&b>0.8')" 0.3
}
# Drawn: readable, with the error icon (red).
drawn() {
    window_shot "$box" "$shot" && readable "$shot" &&
        at_least "$(fraction "$shot" 'r>0.6&&g<0.3&&b<0.3')" 0.002
}
xs_wait_until 10 drawn || fail "the box is not drawn: $(/usr/bin/convert "$shot" -format '%k colours' info:)"
echo "box drawn: $(/usr/bin/convert "$shot" -format '%wx%h, %k colours' info:)"

xdotool windowactivate --sync "$box" key --clearmodifiers Return
box_gone() { ! other_windows "$pid" "$main" | grep -qx "$box"; }
xs_wait_until 5 box_gone || fail "Return did not close the box"
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$XS_TMP/program.log")"
no_timer "$pid" || fail "a timer runs though none could be had"

# 2. With descriptors to be had again, typing an interval starts the ticks.
prlimit --pid "$pid" --nofile="$soft": || fail "prlimit could not raise the limit"
# The interval must differ from the one recorded (5) to be a change.
click "$main" 500 426 && xdotool type 7
field_shot() { xwd -silent -id "$main" | /usr/bin/convert xwd:- -crop 705x385+8+8 -depth 8 "png:$1"; }
field_shot "$XS_TMP/field0.png"
moved() {
    field_shot "$XS_TMP/field1.png"
    [ "$(/usr/bin/compare -metric AE "$XS_TMP/field0.png" "$XS_TMP/field1.png" null: 2>&1)" != 0 ]
}
xs_wait_until 5 moved || fail "the circle does not move after the interval was typed"
[ "$(timer_count "$pid")" = "$running" ] || fail "no timer after the interval was typed"
echo "the circle moves again"

# 2b. A limit below the descriptors in use: not even the reserve gives the
# windows a number they may use. Over the connection the box needs none. With
# MIT-SHM a new buffer's descriptor could not be taken (and the connection
# would be lost): the box's picture goes over the connection instead. Either
# way it is drawn, Return closes it, and the program goes on.
click "$main" 130 428  # Стоп
xs_wait_until 5 no_timer "$pid" || fail "the timer kept its descriptor"
prlimit --pid "$pid" --nofile=3: || fail "prlimit could not lower the limit"
click "$main" 45 428  # Пуск
xs_wait_until 10 find_box || fail "below the descriptors in use: no box: $(tail -c 2000 "$XS_TMP/program.log")"
xs_wait_until 10 drawn || fail "below the descriptors in use: the box is not drawn: $(/usr/bin/convert "$shot" -format '%wx%h, %k colours' info:)"
echo "below the descriptors in use: box drawn: $(/usr/bin/convert "$shot" -format '%wx%h, %k colours' info:)"
xdotool windowactivate --sync "$box" key --clearmodifiers Return
xs_wait_until 5 box_gone || fail "below the descriptors in use: Return did not close the box"
kill -0 "$pid" 2>/dev/null || fail "below the descriptors in use: the program ended: $(cat "$XS_TMP/program.log")"
echo "below the descriptors in use: Return closed the box"
prlimit --pid "$pid" --nofile="$soft": || fail "prlimit could not raise the limit"
click "$main" 500 426 && xdotool key End BackSpace && xdotool type 9
field_shot "$XS_TMP/field0.png"
xs_wait_until 5 moved || fail "the circle does not move after the limit was raised again"
echo "below the descriptors in use: the circle moves again once the limit is raised"

kill -TERM "$pid"
xs_wait_exit "$pid" 5
[ "$XS_EXIT" = 0 ] || fail "SIGTERM: exit code $XS_EXIT"
! grep -q "did not close within" "$XS_TMP/program.log" ||
    fail "SIGTERM: the watchdog ended it: $(cat "$XS_TMP/program.log")"
echo "SIGTERM: exit code 0, without the watchdog"

# 3. The lowest start-up limit, counted from a process with only 0, 1 and 2
# open: the program starts without a box, and its windows are drawn. (Below
# it, start-up says in one line that descriptors are too few: x11.startup.)
# The sanitizers' runtime takes descriptors of its own (a sanitized build
# needs more): the limit is a plain build's.
limits=17  # 3 + the 14 start-up asks for
if grep -qa __asan_init "$program"; then
    echo "sanitized build: the start-up limit is not checked"
    limits=""
fi
for limit in $limits; do
    xs_launch bash -c 'for fd in $(ls /proc/$$/fd); do [ "$fd" -le 2 ] || eval "exec $fd>&-"; done
        exec prlimit --nofile="$1": "$0"' "$program" "$limit" 2>/dev/null
    pid=$XS_PID
    first() { xdotool search --all --onlyvisible --pid "$pid" --name '.*' 2>/dev/null | head -n 1; }
    window=""
    found() { window=$(first); [ -n "$window" ]; }
    xs_wait_until 10 found || fail "limit $limit: no window: $(cat "$XS_TMP/program.log")"
    ! xs_is_box "$window" || fail "limit $limit: a box came before the main window"
    main=$(xs_find_window "Тиволан")
    [ "$(timer_count "$pid")" = 2 ] || fail "limit $limit: $(timer_count "$pid") timers, not the tick timer and the frame clock's"
    click "$main" 270 426 3
    menu=""
    find_menu() { menu=$(other_windows "$pid" "$main" | head -n 1); [ -n "$menu" ]; }
    xs_wait_until 5 find_menu || fail "limit $limit: no context menu"
    # Drawn: a light face with the items' (here greyed) texts; a menu left
    # waiting for its buffer shows one colour, or a few.
    menu_drawn() {
        window_shot "$menu" "$XS_TMP/menu.png" &&
            at_least "$(fraction "$XS_TMP/menu.png" 'r>0.8&&g>0.8&&b>0.8')" 0.3 &&
            at_least "$(/usr/bin/convert "$XS_TMP/menu.png" -format %k info:)" 30
    }
    xs_wait_until 5 menu_drawn || fail "limit $limit: the context menu is not drawn: $(/usr/bin/convert "$XS_TMP/menu.png" -format "%wx%h %k colours" info:)"
    xdotool key Escape
    kill -TERM "$pid"
    xs_wait_exit "$pid" 5
    [ "$XS_EXIT" = 0 ] || fail "limit $limit: SIGTERM: exit code $XS_EXIT"
    echo "start-up limit $limit: ticking, no box, context menu drawn, SIGTERM ends it"
done

# 4. SIGTERM while the box is open ends the program at once: the box's own
# loop ends, and no watchdog is needed.
open_box
xs_wait_until 10 drawn || fail "the box is not drawn"
kill -TERM "$pid"
xs_wait_exit "$pid" 3
[ "$XS_EXIT" = 0 ] || fail "SIGTERM at the box: exit code $XS_EXIT"
! grep -q "did not close within" "$XS_TMP/program.log" ||
    fail "SIGTERM at the box: the watchdog ended it: $(cat "$XS_TMP/program.log")"
echo "SIGTERM at the box: exit code 0, without the watchdog"
