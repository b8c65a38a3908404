#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# frame_watch against a real window: the frames of the moving circle, seen on
# the client and through openbox's frame around it (a child at an offset), none
# while still, a summary on SIGTERM and when the window goes away, and a
# one-line reason for a missing window or a server without DAMAGE.
source "$(dirname "$0")/xsession.sh"
program=$1
watch=$2

# One line on stderr, nothing on stdout, a non-zero code: "$1" is the case.
expect_refusal() {  # name pattern command...
    local name=$1 pattern=$2 code=0
    shift 2
    "$@" >"$XS_TMP/out" 2>"$XS_TMP/err" || code=$?
    [ "$code" != 0 ] || fail "$name: exit code 0"
    [ ! -s "$XS_TMP/out" ] || fail "$name: printed $(cat "$XS_TMP/out")"
    [ "$(wc -l <"$XS_TMP/err")" = 1 ] || fail "$name: not one line: $(cat "$XS_TMP/err")"
    grep -q "$pattern" "$XS_TMP/err" || fail "$name: said $(cat "$XS_TMP/err")"
    echo "$name: $(cat "$XS_TMP/err")"
}

# A second server without the DAMAGE extension; its root window is watched.
mkfifo "$XS_TMP/bare.fd"
Xvfb -displayfd 3 -extension DAMAGE -noreset -nolisten tcp 3>"$XS_TMP/bare.fd" \
    >"$XS_TMP/bare.log" 2>&1 &
XS_PIDS+=($!)
read -r -t 10 bare <"$XS_TMP/bare.fd" || fail "Xvfb without DAMAGE did not start"
bare_root=$(DISPLAY=":$bare" xwininfo -root | awk '/Window id:/ {print $4}')
expect_refusal "no DAMAGE" "DAMAGE" env DISPLAY=":$bare" "$watch" --window "$bare_root" --seconds 1

xs_start_x
xs_start_wm
expect_refusal "no such window" "no window 0x1ffffff0" "$watch" --window 0x1ffffff0 --seconds 1
expect_refusal "no window given" "usage" "$watch" --seconds 1

xs_launch "$program"
window=$(xs_find_window "Тиволан")
frame=$(xs_frame_of "$window")
read -r cx cy cw ch < <(xs_geometry "$window")
read -r fx fy fw fh < <(xs_geometry "$frame")
dx=$((cx - fx)) dy=$((cy - fy))
click_at() {  # client x y
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.15
}
# Steps 5 and 3 into the first two edits; then Пуск takes the focus, so no
# cursor blinks, and the pointer leaves the window.
for edit in "272 5" "384 3"; do
    read -r x text <<<"$edit"
    click_at "$x" 426
    xdotool key --clearmodifiers ctrl+a BackSpace type -- "$text"
done
click_at 45 428
xdotool mousemove 0 0

# Both watches at once, one on the client and one on the frame around it.
"$watch" --window "$window" --seconds 1 >"$XS_TMP/client" &
client_pid=$!
"$watch" --window "$frame" --seconds 1 >"$XS_TMP/frame" || fail "watching the frame failed"
wait "$client_pid" || fail "watching the client failed"

# Checks one watch's output of a window $4 x $5 with the client at $2,$3 in
# it; prints the boxes "x y w h" of the circle's frames (inside the field, at
# most 100 px a side) in the client's coordinates.
circle_frames() {  # file dx dy width height
    awk -v dx="$2" -v dy="$3" -v ww="$4" -v wh="$5" '
        $1 == "frame" {
            n++
            if (NF != 6) { print "bad line: " $0 > "/dev/stderr"; exit 1 }
            if (n > 1 && $2 <= t) { print "time went back: " $0 > "/dev/stderr"; exit 1 }
            t = $2; x = $3 - dx; y = $4 - dy
            if ($3 < 0 || $4 < 0 || $3 + $5 > ww || $4 + $6 > wh) {
                print "outside the window: " $0 > "/dev/stderr"; exit 1 }
            if (x >= 8 && y >= 8 && x + $5 <= 713 && y + $6 <= 393 && $5 <= 100 && $6 <= 100)
                print x, y, $5, $6
        }
        $1 == "summary" {
            s++
            if ($2 != "frames=" n) { print "summary counts " $2 ", lines " n > "/dev/stderr"; exit 1 }
        }
        END { if (s != 1) { print "no summary" > "/dev/stderr"; exit 1 } }' "$1"
}
circle_frames "$XS_TMP/client" 0 0 "$cw" "$ch" >"$XS_TMP/client.boxes" || fail "client watch: see above"
circle_frames "$XS_TMP/frame" "$dx" "$dy" "$fw" "$fh" >"$XS_TMP/frame.boxes" || fail "frame watch: see above"
n=$(wc -l <"$XS_TMP/client.boxes")
positions=$(sort -u "$XS_TMP/client.boxes" | wc -l)
echo "client: $(tail -n 1 "$XS_TMP/client"); $n circle frames at $positions places"
[ "$n" -ge 10 ] || fail "only $n frames of the moving circle"
# A bounce may bring the circle back to a place it had; most places are new.
[ "$positions" -ge $((n / 2)) ] || fail "the circle's frames repeat places: $positions of $n"
# The same pictures reach the frame's watch, at the client's offset in it.
common=$(sort "$XS_TMP/client.boxes" | comm -12 - <(sort "$XS_TMP/frame.boxes") | wc -l)
m=$(wc -l <"$XS_TMP/frame.boxes")
echo "frame (client at $dx,$dy in it): $m circle frames, $common at the client's boxes"
[ "$m" -ge 10 ] && [ "$common" -ge $((m / 2)) ] || fail "the frame's watch does not see the client's boxes"

# Still: once the button's press is painted, no frame at all, and every
# refresh repeats the picture.
click_at 133 428
xdotool mousemove 0 0
still=""
for _ in $(seq 20); do
    summary=$("$watch" --window "$window" --seconds 0.5 | tee -a "$XS_TMP/still.log" | tail -n 1)
    case $summary in *" frames=0 "*) still=$summary; break ;; esac
done
[ -n "$still" ] || fail "frames while still: $(grep ^frame "$XS_TMP/still.log" | tail -n 3)"
case $still in *"fps=0.00 "*"repeat_share=1.0000") ;; *) fail "still: $still" ;; esac
echo "still: $still"

# Waits until frame_watch ($1) has its signal handlers, so a signal ends the
# watch and not the process.
wait_ready() {
    for _ in $(seq 100); do
        mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null)
        [ -n "$mask" ] && (( (0x$mask >> 14) & 1 )) && return 0
        sleep 0.02
    done
    fail "frame_watch never got ready"
}

# SIGTERM ends an open-ended watch with its summary and code 0.
"$watch" --window "$window" >"$XS_TMP/term" 2>&1 &
term_pid=$!
wait_ready "$term_pid"
kill -TERM "$term_pid"
code=0
wait "$term_pid" || code=$?
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
grep -q "^summary frames=0 " "$XS_TMP/term" || fail "after SIGTERM: $(cat "$XS_TMP/term")"

# The window goes away while watched: the summary, a reason, a non-zero code.
"$watch" --window "$window" >"$XS_TMP/gone" 2>"$XS_TMP/gone.err" &
gone_pid=$!
wait_ready "$gone_pid"
wmctrl -c "Тиволан" || fail "wmctrl could not close the window"
code=0
wait "$gone_pid" || code=$?
[ "$code" != 0 ] || fail "exit code 0 when the window went away"
grep -q "^summary frames=" "$XS_TMP/gone" || fail "no summary when the window went away"
grep -q "went away" "$XS_TMP/gone.err" || fail "reason: $(cat "$XS_TMP/gone.err")"
echo "window closed: $(cat "$XS_TMP/gone.err")"
echo "PASS"
