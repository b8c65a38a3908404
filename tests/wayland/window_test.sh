#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The program as a user meets it under a Wayland compositor (weston, mutter or
# kwin, headless): the window maps with its title, its app id and its size, it
# has one frame, and SIGTERM ends it with exit code 0. The first frame is
# shown before any image-format plugin of Qt's is loaded, and the program
# never opens a second connection to the compositor: its questions go on Qt's.
# - weston and mutter draw no frames: the program draws one, and the window
#   measures 732 x 479 with it. Under weston a screenshot shows the frame.
# - kwin draws the frame (server-side decorations) with its Breeze theme: the
#   program draws no title bar of its own, and its client area is what its own
#   frame would leave (smaller than 732 x 479, the controls' 721 x 441 inside).
#   Without a theme kwin leaves the frame to the client, as weston does.
# Skipped (77) where the compositor cannot start.
compositor=$1
program=$2
source "$(dirname "$0")/session.sh"
start_compositor "$compositor"

if [ "$compositor" = weston ]; then
    require_tool weston-screenshooter weston
    require_tool convert imagemagick
    require_tool python3 python3
    # Takes a screenshot into $tmp/$1.png.
    screenshot() {
        (cd "$tmp" && WAYLAND_DISPLAY="$socket" weston-screenshooter >/dev/null 2>&1) ||
            fail "weston-screenshooter could not take the $1"
        mv "$tmp"/wayland-screenshot*.png "$tmp/$1.png"
    }
    # The bare desktop, to tell the window from it, once the shell has drawn
    # it: two screenshots alike below the panel (whose clock may change).
    previous=""
    for _ in $(seq 50); do
        screenshot desktop
        now=$(convert "$tmp/desktop.png" -crop 1280x984+0+40 ppm:- | md5sum)
        [ "$now" = "$previous" ] && break
        previous=$now
        sleep 0.1
    done
fi

start_client env QT_LOGGING_RULES=qt.core.library.debug=true QT_FORCE_STDERR_LOGGING=1 "$program"
wait_for_log 'set_title\("Тиволан"\)' && wait_for_log 'wl_surface[@#][0-9]+\.attach\(wl_buffer' ||
    fail "the window did not come up: $(grep -v '^\[' "$tmp/client.log" | tail -n 5)"
# Qt says each library it loads, in order with the requests of the main thread.
before_first_frame=$(sed -E '/wl_surface[@#][0-9]+\.attach\(wl_buffer/q' "$tmp/client.log")
plugins=$(grep -E 'imageformats/.* loaded library' <<<"$before_first_frame")
[ -z "$plugins" ] || fail "image-format plugins loaded before the first frame: $plugins"
# The compositor ties the window to its desktop entry by the app id.
app_id=$(last_in_log 'xdg_toplevel[@#][0-9]+\.set_app_id\("[^"]*"\)')
[[ "$app_id" == *'set_app_id("org.tivolan.tivolan")' ]] || fail "app id: ${app_id:-none set}"

geometry_pattern='set_window_geometry\(0, 0, [0-9]+, [0-9]+\)'
# The window geometry may be sent a commit or two after the first frame.
case $compositor in
    weston | mutter)
        wait_for_log 'set_window_geometry\(0, 0, 732, 479\)'
        geometry=$(last_in_log "$geometry_pattern")
        echo "up under $compositor: $geometry"
        [ "$geometry" = "set_window_geometry(0, 0, 732, 479)" ] || fail "outer size: $geometry"
        grep -Eq 'zxdg_toplevel_decoration_v1[@#][0-9]+\.configure' "$tmp/client.log" &&
            fail "$compositor offered server-side decorations: the test expects none"
        ;;
    kwin)
        # KWin draws frames with a decoration theme; without one it leaves
        # them to the client, and the window must then have the client's.
        wait_for_log 'zxdg_toplevel_decoration_v1[@#][0-9]+\.configure\([12]\)' ||
            fail "no decoration mode configured"
        mode=$(last_in_log 'zxdg_toplevel_decoration_v1[@#][0-9]+\.configure\([12]\)')
        themed=$(dpkg-query -W -f='${Status}' kwin-style-breeze 2>/dev/null | grep -c "ok installed")
        if [[ "$mode" == *"configure(1)" ]]; then
            [ "$themed" = 0 ] || fail "kwin with its Breeze theme left the frame to the client"
            wait_for_log 'set_window_geometry\(0, 0, 732, 479\)'
            geometry=$(last_in_log "$geometry_pattern")
            echo "up under kwin, no decoration theme, framed by the client: $geometry"
            [ "$geometry" = "set_window_geometry(0, 0, 732, 479)" ] || fail "outer size: $geometry"
        else
            wait_for_log "$geometry_pattern"
            geometry=$(last_in_log "$geometry_pattern")
            buffer=$(last_in_log 'create_buffer\(new id wl_buffer[@#][0-9]+, 0, [0-9]+, [0-9]+')
            echo "up under kwin, decorated by it: $geometry; buffer ${buffer##*new id }"
            read -r w h < <(sed -E 's/.*\(0, 0, ([0-9]+), ([0-9]+)\)/\1 \2/' <<<"$geometry")
            [ "$w" -lt 732 ] && [ "$h" -lt 479 ] && [ "$w" -ge 721 ] && [ "$h" -ge 441 ] ||
                fail "client area $w x $h: not the client of a 732 x 479 window"
            # The buffer is the client area alone: no title bar of the program's.
            [[ "$buffer" == *", 0, $w, $h" ]] || fail "buffer ${buffer##*new id } for a $w x $h window"
        fi
        ;;
esac

if [ "$compositor" = weston ]; then
    # The window on the screen: screenshots until one shows it whole (the
    # first frames may still be on their way on a busy machine).
    convert "$tmp/desktop.png" "$tmp/desktop.ppm" || fail "convert could not read the desktop"
    shows_window() {
        screenshot window
        convert "$tmp/window.png" "$tmp/window.ppm" || fail "convert could not read the screenshot"
        python3 "$(dirname "$0")/frame_shot.py" "$tmp/desktop.ppm" "$tmp/window.ppm" 732 479 \
            >"$tmp/frame_shot.txt" 2>&1
    }
    deadline=$((SECONDS + 10))
    until shows_window; do
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.1
    done
    [ -n "${WAYLAND_SHOT:-}" ] && cp "$tmp/window.png" "$WAYLAND_SHOT"
    cat "$tmp/frame_shot.txt"
    shows_window || fail "the screenshot does not show the frame (WAYLAND_SHOT=FILE keeps it)"
fi

end_client
# A connection's first request makes its registry, object 2, on every connection.
connections=$(grep -Ec 'wl_display[@#]1\.get_registry\(new id wl_registry[@#]2\)' "$tmp/client.log")
[ "$connections" = 1 ] || fail "$connections connections to the compositor"
echo "PASS"
