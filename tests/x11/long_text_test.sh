#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Ten megabytes of text under X11, as users make and move it. In a first
# window the user's own keys build it in the focused first edit (copy the
# whole text, paste it at its end, 21 times over from five zeros) and end it
# with a digit: the whole text is read, so the circle moves by it. A second
# window then pastes it from the first through the X clipboard, and the user
# types one digit over all of it: what the text cost is given back, but for
# the undo step that can still bring it back.
source "$(dirname "$0")/xsession.sh"
program=$1

field_shot() { xwd -silent -id "$1" | /usr/bin/convert xwd:- -crop 705x385+8+8 -depth 8 "png:$2"; }
differs() { [ "$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
kb() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }
# moves WINDOW NAME: the circle of WINDOW moves, seen in two screenshots.
moves() {
    field_shot "$1" "$XS_TMP/$2.1.png" && differs "$XS_TMP/$2.0.png" "$XS_TMP/$2.1.png"
}
text_kb=$((5 * 2 ** 21 / 1024))  # 10,240 kB of zeros, in UTF-8
# The sanitizers' allocator keeps freed memory aside and pads every block:
# memory is measured in a plain build only.
measured=1
if grep -qa __asan_init "$program"; then
    echo "sanitized build: memory is not measured"
    measured=""
fi

xs_start_x
xs_start_wm
xs_launch "$program"
first=$XS_PID
main=$(xs_find_window "Тиволан")
before=$(kb "$first" VmRSS)
xdotool mousemove --window "$main" 270 426 click 1
xdotool type 00000
for _ in $(seq 21); do
    xdotool key --clearmodifiers ctrl+a ctrl+c End ctrl+v
done
# The keys wait in the server's queue while a paste is taken in; a digit at
# the end is the last of them.
xdotool key --clearmodifiers End 7
field_shot "$main" "$XS_TMP/first.0.png"
xs_wait_until 30 moves "$main" first || fail "the circle does not move: the text's last digit was not read"
# The text alone takes twice its size in UTF-16, so the doubling really
# happened; and it costs what it holds, not many times that in layout.
after=$(kb "$first" VmRSS)
[ "$after" -gt $((before + 2 * text_kb)) ] || fail "resident memory went only from $before to $after kB"
[ -z "$measured" ] || [ "$after" -lt $((before + 10 * text_kb)) ] ||
    fail "resident memory went from $before to $after kB"
echo "first window: the circle moves by the digit after 5 x 2^21 zeros (resident $((before / 1024)) -> $((after / 1024)) MB)"
xdotool key --clearmodifiers ctrl+a ctrl+c

xs_launch "$program"
second=$XS_PID
other=""
until other=$(xdotool search --all --onlyvisible --pid "$second" --name "^Тиволан\$" 2>/dev/null | head -n 1) &&
    [ -n "$other" ]; do
    kill -0 "$second" || fail "the second window's program ended"
    sleep 0.05
done
xdotool windowactivate --sync "$other"
before2=$(kb "$second" VmRSS)
field_shot "$other" "$XS_TMP/second.0.png"
xdotool mousemove --window "$other" 270 426 click 1
xdotool key --clearmodifiers ctrl+v
xs_wait_until 30 moves "$other" second || fail "the second window's circle does not move: the paste was not read"
peak=$(kb "$second" VmHWM)
[ -z "$measured" ] || [ "$peak" -lt $((before2 + 10 * text_kb)) ] ||
    fail "a paste of $text_kb kB took resident memory from $before2 to a peak of $peak kB"
# Typed over: the text and the X selection of it let go; what stays is the
# one undo step that gives the text back (its UTF-16, twice its size).
xdotool key --clearmodifiers ctrl+a 1
given_back() { [ -z "$measured" ] || [ "$(kb "$second" VmRSS)" -lt $((before2 + 2 * text_kb + 10240)) ]; }
xs_wait_until 10 given_back ||
    fail "after the text gave way to one digit, resident memory stayed at $(kb "$second" VmRSS) kB (from $before2)"
echo "second window: pasted (peak $((peak / 1024)) MB from $((before2 / 1024))), typed over, back to $(($(kb "$second" VmRSS) / 1024)) MB"

for pid in "$first" "$second"; do
    kill -0 "$pid" || fail "a program ended"
    kill -TERM "$pid"
    xs_wait_exit "$pid" 10
    [ "$XS_EXIT" = 0 ] || fail "SIGTERM: exit code $XS_EXIT"
done
echo "PASS"
