#!/usr/bin/env bash
# A megabyte of text in the focused first edit under X11, built by the user's
# own keys (copy the whole text, paste it at its end, twenty times over) and
# ended with a digit: the whole text is read, so the circle moves by it.
source "$(dirname "$0")/xsession.sh"
program=$1

field_shot() { xwd -silent -id "$main" | /usr/bin/convert xwd:- -crop 705x385+8+8 -depth 8 "png:$1"; }
differs() { [ "$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }

xs_start_x
xs_start_wm
xs_launch "$program"
pid=$XS_PID
main=$(xs_find_window "Тиволан")
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
before=$(rss)
xdotool mousemove --window "$main" 270 426 click 1
xdotool type 0
for _ in $(seq 20); do
    xdotool key --clearmodifiers ctrl+a ctrl+c End ctrl+v
done
# The keys wait in the server's queue while a paste is laid out; a digit at
# the end is the last of them.
xdotool key --clearmodifiers End 7
field_shot "$XS_TMP/field0.png"
moved() { field_shot "$XS_TMP/field1.png" && differs "$XS_TMP/field0.png" "$XS_TMP/field1.png"; }
xs_wait_until 30 moved || fail "the circle does not move: the text's last digit was not read"
# A megabyte laid out takes tens of megabytes: the doubling really happened.
after=$(rss)
[ "$after" -gt $((before + 40000)) ] || fail "resident memory went only from $before to $after kB"
echo "the circle moves by the digit after 2^20 zeros (resident $((before / 1024)) -> $((after / 1024)) MB)"
kill -0 "$pid" || fail "the program ended"
kill -TERM "$pid"
xs_wait_exit "$pid" 10
[ "$XS_EXIT" = 0 ] || fail "SIGTERM: exit code $XS_EXIT"
echo "PASS"
