#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# How the desktop knows the window, read from its X11 properties with the
# program under LANG=C: the old title WM_NAME reads right and xdotool finds it
# by name, WM_CLASS matches the desktop entry's StartupWMClass, the window
# names its desktop entry, and its icon is the program's own navy circle.
source "$(dirname "$0")/xsession.sh"
require_tool python3 python3
program=$1
entry="$(dirname "$0")/../../data/org.tivolan.tivolan.desktop"

xs_start_x
xs_start_wm
xs_launch env LANG=C LC_ALL=C LANGUAGE= "$program"
window=$(xs_find_window "Тиволан")
# The properties are read in a UTF-8 locale, as a desktop reads them.
export LC_ALL=C.UTF-8

name=$(xprop -id "$window" WM_NAME)
# The program writes it as UTF8_STRING on Qt 6.4; Qt 6.8 writes COMPOUND_TEXT,
# which reads right too.
utf8='WM_NAME(UTF8_STRING) = "Тиволан"' compound='WM_NAME(COMPOUND_TEXT) = "Тиволан"'
[ "$name" = "$utf8" ] || [ "$name" = "$compound" ] || fail "legacy title: $name"
found=$(xdotool search --name '^Тиволан$' | grep -cx "$window" || true)
[ "$found" = 1 ] || fail "xdotool search --name does not find the window"
echo "$name, found by name"

wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\2/p')
startup=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] && [ "$wm_class" = "$startup" ] ||
    fail "WM_CLASS class '$wm_class' is not the desktop entry's StartupWMClass '$startup'"
echo "WM_CLASS: $wm_class, as StartupWMClass"

for property in _KDE_NET_WM_DESKTOP_FILE _GTK_APPLICATION_ID; do
    got=$(xprop -id "$window" "$property")
    [ "$got" = "$property(UTF8_STRING) = \"org.tivolan.tivolan\"" ] || fail "$got"
done
echo "desktop entry named: org.tivolan.tivolan"

# The icon comes just after the first frame. xprop cuts long properties
# short unless told a length.
xs_wait_until 5 sh -c "xprop -id $window _NET_WM_ICON | grep -q '='" || fail "no _NET_WM_ICON"
icons=$(xprop -len 100000000 -id "$window" -notype 32c _NET_WM_ICON | python3 "$(dirname "$0")/icon_pixels.py") ||
    fail "window icon: $icons"
# Both sizes compiled in reach the window: a frame's title bar and a task bar
# each take the nearest.
[ "$icons" = "icons 48x48 64x64" ] || fail "window icon sizes: $icons"
echo "_NET_WM_ICON: $icons"
echo "PASS"
