#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The window under the X11 window managers that treat a new window
# differently: those that tell its decoration before the map, those that tell
# it only after (or never, or only zeros at first), those whose frame window
# holds invisible borders, and a tiling one. Each row: the outer frame just
# after the map and once settled (292,173 732x479, or the tile), the field and
# the circle at their places on the screen, and exit code 0 when the window
# is closed through the manager. A manager that is not installed or does not
# come up skips its row, saying why in one line.
source "$(dirname "$0")/xsession.sh"
program=$1

# name  package  screen  expected outer frame ("x y width height")  command...
# i3's configurations: one that floats the window, one that tiles it; without
# a bar, the tile is the whole screen.
mkdir -p "$XS_TMP/i3"
printf '# i3 config file (v4)\nfont pango:DejaVu Sans 8\n' >"$XS_TMP/i3/tiled"
printf '# i3 config file (v4)\nfont pango:DejaVu Sans 8\nfor_window [class="tivolan"] floating enable\n' \
    >"$XS_TMP/i3/floating"
# fluxbox without its wallpaper: Debian's style has one, which fluxbox sets
# with fbsetbg, and where that fails (as it does on Xvfb), an xmessage box
# saying so stands over the middle of the screen, the circle's place. Neither
# a style of its own nor an overlay keeps fluxbox from setting Debian's once
# it has written its files to HOME, so fluxbox finds an fbsetbg first in its
# PATH that sets nothing.
mkdir -p "$XS_TMP/fluxbox/bin"
printf '#!/bin/sh\nexit 0\n' >"$XS_TMP/fluxbox/bin/fbsetbg"
chmod +x "$XS_TMP/fluxbox/bin/fbsetbg"
printf 'background: none\n' >"$XS_TMP/fluxbox/style"
printf 'background: none\n' >"$XS_TMP/fluxbox/overlay"
printf 'session.styleFile: %s\nsession.styleOverlay: %s\n' "$XS_TMP/fluxbox/style" \
    "$XS_TMP/fluxbox/overlay" >"$XS_TMP/fluxbox/init"
# An expected frame of "on screen" (a work area smaller than the window, on a
# screen that holds it): the outer size exact and all of it on the screen.
rows=(
    "openbox      openbox   1280x1024 292 173 732 479   openbox --sm-disable"
    "kwin_x11     kwin-x11  1280x1024 292 173 732 479   dbus-run-session -- kwin_x11 --replace"
    "awesome      awesome   1280x1024 292 173 732 479   awesome"
    "fvwm3        fvwm3     1280x1024 292 173 732 479   fvwm3"
    "fvwm3        fvwm3     800x600   on screen         fvwm3"
    "i3           i3-wm     1280x1024 292 173 732 479   i3 -c $XS_TMP/i3/floating"
    "i3           i3-wm     1280x1024 0 0 1280 1024     i3 -c $XS_TMP/i3/tiled"
    "fluxbox      fluxbox   1280x1024 292 173 732 479   env PATH=$XS_TMP/fluxbox/bin:$PATH fluxbox -rc $XS_TMP/fluxbox/init"
    "xfwm4        xfwm4     1280x1024 292 173 732 479   xfwm4"
    "metacity     metacity  1280x1024 292 173 732 479   metacity"
)

# The outer frame of client $1 as the user sees it: the client widened by the
# manager's _NET_FRAME_EXTENTS where it sets some, else the frame window
# around it, border included.
outer_frame() {
    local cx cy cw ch l r t b
    read -r cx cy cw ch < <(xs_geometry "$1")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)$/\1 \2 \3 \4/p')
    if [ -n "${b:-}" ] && [ "$l$r$t$b" != 0000 ]; then
        echo "$((cx - l)) $((cy - t)) $((cw + l + r)) $((ch + t + b))"
        return
    fi
    local frame bw
    frame=$(xs_frame_of "$1")
    bw=$(xwininfo -id "$frame" | awk '/Border width:/ {print $3}')
    read -r cx cy cw ch < <(xs_geometry "$frame")
    echo "$((cx - bw)) $((cy - bw)) $((cw + 2 * bw)) $((ch + 2 * bw))"
}

# True once a manager has framed window $1 (it has a parent other than the root).
framed() { [ "$(xs_frame_of "$1")" != "$1" ]; }

# True while the manager named on the root's _NET_SUPPORTING_WM_CHECK exists.
manager_up() {
    local id
    id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
    [ -n "$id" ] && xwininfo -id "$id" >/dev/null 2>&1
}

# Ends the processes $@ (children of this shell): SIGTERM, and SIGKILL for
# any still running 5 s later (fluxbox can outlive its X server, and a
# manager may ignore SIGTERM), so that waiting for them cannot hang.
end_processes() {
    local p running
    kill "$@" 2>/dev/null || true
    for _ in $(seq 100); do
        running=0
        for p in "$@"; do
            # The state after the name in /proc/PID/stat: gone or a zombie has ended.
            case $(sed -n 's/^.*) \(.\).*/\1/p' "/proc/$p/stat" 2>/dev/null) in "" | Z) ;; *) running=1 ;; esac
        done
        [ "$running" = 0 ] && break
        sleep 0.05
    done
    kill -KILL "$@" 2>/dev/null || true
    wait "$@" 2>/dev/null || true
}

# The viewable windows, at any depth, that hold the screen point $1,$2: id,
# name and absolute geometry.
windows_at() {
    local id info
    for id in $(xwininfo -root -tree | awk '/^ +0x/ {print $1}'); do
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        grep -q 'Map State: IsViewable' <<<"$info" || continue
        awk -v px="$1" -v py="$2" -v id="$id" '
            /^xwininfo: Window id:/ {sub(/^xwininfo: Window id: [^ ]+ /, ""); name=$0}
            /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
            /Width:/ {w=$2} /Height:/ {h=$2}
            END {if (px >= x && px < x + w && py >= y && py < y + h)
                     printf "    %s %s %dx%d+%d+%d\n", id, name, w, h, x, y}' <<<"$info"
    done
}

failures=0
passed=0
row_fail() { echo "FAIL: $row_name: $*" >&2; failures=$((failures + 1)); }
for row in "${rows[@]}"; do
    read -r name package screen ex ey ew eh command <<<"$row"
    if [ "$ex $ey" = "on screen" ]; then
        command="$ew $eh $command"
        ex="" ey="" ew="" eh=""
    fi
    # WM_ONLY=NAME runs that manager's rows alone.
    [ -z "${WM_ONLY:-}" ] || [ "$name" = "$WM_ONLY" ] || continue
    row_name="$name at $screen"
    [[ $command == *floating* ]] && row_name+=" (floating)"
    [[ $command == *tiled* ]] && row_name+=" (tiled)"
    if ! command -v "$name" >/dev/null 2>&1; then
        echo "SKIP $row_name: $name is not installed (Debian package $package)"
        continue
    fi
    xs_start_x "$screen"
    x_pid=${XS_PIDS[-1]}
    export HOME="$XS_TMP/home-$name" && mkdir -p "$HOME"
    # shellcheck disable=SC2086 # the command's words
    $command >"$XS_TMP/$name.log" 2>&1 &
    wm_pid=$!
    XS_PIDS+=("$wm_pid")
    if ! xs_wait_until 20 manager_up; then
        echo "SKIP $row_name: $name did not come up: $(tail -n 1 "$XS_TMP/$name.log")"
        end_processes "$wm_pid" "$x_pid"
        continue
    fi
    # openbox names itself before it manages windows.
    [ "$name" != openbox ] ||
        xs_wait_until 10 sh -c 'xprop -root _NET_SUPPORTED | grep -q _NET_ACTIVE_WINDOW'
    xs_launch "$program"
    pid=$XS_PID
    window=$(xs_find_window "Тиволан")
    xs_wait_until 10 framed "$window" || row_fail "the window was never framed"
    after_map=$(outer_frame "$window")
    expected="$ex $ey $ew $eh"
    [ -n "$ex" ] || expected="732x479 on the screen"
    settled() {
        local fx fy fw fh
        read -r fx fy fw fh < <(outer_frame "$window")
        if [ -z "$ex" ]; then
            ((fw == 732 && fh == 479 && fx >= 0 && fy >= 0 && fx + fw <= ${screen%x*} &&
                fy + fh <= ${screen#*x}))
        else
            [ "$fx $fy $fw $fh" = "$expected" ]
        fi
    }
    if ! xs_wait_until 10 settled; then
        row_fail "outer frame after the map $after_map, then $(outer_frame "$window"), not $expected"
    else
        read -r cx cy _ _ < <(xs_geometry "$window")
        shot="$XS_TMP/$name-$screen.png"
        # The field and the circle at their places in the client, once painted
        # (and once anything the manager shows over the window for a moment,
        # as fluxbox does its size while a window is resized, has gone).
        spots=("18 18 0,255,255 the field" "296 328 0,0,128 the circle's centre"
            "296 296 0,0,0 the circle's outline" "265 297 0,255,255 the corner of the circle's box")
        wrong=()
        picture() {
            xs_screenshot "$shot" || return 1
            wrong=()
            local spot sx sy rgb what got
            for spot in "${spots[@]}"; do
                read -r sx sy rgb what <<<"$spot"
                got=$(xs_pixel "$shot" $((cx + sx)) $((cy + sy)))
                [ "$got" = "$rgb" ] || wrong+=("$what at $sx,$sy is $got, not $rgb")
            done
            [ ${#wrong[@]} = 0 ]
        }
        xs_wait_until 10 picture || {
            row_fail "client at $cx,$cy: ${wrong[*]}"
            # The viewable windows over the circle's centre, ours among them:
            # one of another program's there says who hides the picture.
            echo "viewable windows over the circle's centre ($((cx + 296)),$((cy + 328))):" >&2
            windows_at $((cx + 296)) $((cy + 328)) >&2
        }
        # Still there once the screenshot is taken: no late step moved it.
        settled || row_fail "the outer frame moved on to $(outer_frame "$window")"
        echo "$row_name: outer frame after the map $after_map, settled $(outer_frame "$window")"
        if [ "$name" = openbox ]; then
            # Extents that change after the map (KWin's first, Enlightenment's
            # second write) are followed: written here as a manager would, the
            # client is fitted to them, the outer frame kept.
            xprop -id "$window" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS 4,4,30,6
            xs_wait_until 10 settled ||
                row_fail "after new extents 4,4,30,6 the outer frame is $(outer_frame "$window")"
            read -r _ _ cw ch < <(xs_geometry "$window")
            [ "$cw $ch" = "724 443" ] || row_fail "after new extents the client is ${cw}x$ch, not 724x443"
        fi
    fi
    wmctrl -i -c "$window" || row_fail "wmctrl could not close the window"
    xs_wait_exit "$pid" 10
    [ "$XS_EXIT" = 0 ] || row_fail "exit code after closing through the manager: $XS_EXIT"
    [ ! -s "$XS_TMP/program.log" ] || { echo "program said:"; cat "$XS_TMP/program.log"; }
    end_processes "$wm_pid" "$x_pid"
    passed=$((passed + 1))
done
[ "$failures" = 0 ] || fail "$failures checks failed"
[ "$passed" -gt 0 ] || fail "no window manager could be tried"
echo "PASS ($passed rows)"
