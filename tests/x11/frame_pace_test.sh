#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Frames as the screen gets them, watched from outside through XDamage: at 5 ms
# ticks 60 frames a second, at 17 and 33 ms one frame for every tick (vblank
# reports asked for at 5 and 17 ms, none at 33), and with a step larger than
# the field the circle shows in about half of the screenshots.
source "$(dirname "$0")/xsession.sh"
program=$1
frame_watch=$2

xs_start_x
xs_start_wm
xs_launch env QT_LOGGING_RULES=tivolan.frames.debug=true "$program"
window=$(xs_find_window "Тиволан")

click_at() {  # client x y
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.15
}
edit_of() { case $1 in 1) echo 272 ;; 2) echo 384 ;; 3) echo 496 ;; esac; }
type_into() {  # edit-number text
    click_at "$(edit_of "$1")" 426
    xdotool key --clearmodifiers ctrl+a BackSpace
    [ -z "$2" ] || xdotool type -- "$2"
}
# Focus leaves the edits (no blinking cursor in the frames), the mouse the window.
settle() {
    click_at 45 428
    xdotool mousemove 1270 1010
    sleep 0.4
}
# Prints the frames a second in frame_watch's output $1 as its median frame
# interval gives them. frame_watch times a frame when it reads it: a watcher
# that a busy machine holds back reads several at once, which moves the first
# and last frames and the count in its span, not the median.
rate() {
    awk '$1 == "frame" { t[n++] = $2 }
         END { if (n < 3) exit
               for (i = 1; i < n; ++i) d[i] = t[i] - t[i - 1]
               m = n - 1; asort_d(d, m); printf "%.2f\n", 1e6 / d[int((m + 1) / 2)] }
         function asort_d(a, m,   i, j, v) {
             for (i = 2; i <= m; ++i) { v = a[i]; for (j = i - 1; j >= 1 && a[j] > v; --j) a[j + 1] = a[j]; a[j + 1] = v }
         }' "$1"
}
# Prints the summary's field $2 from frame_watch's output in $1.
field() { sed -nE "s/^summary .*\\b$2=([0-9.]+).*/\\1/p" "$1"; }
# Whether $1 lies within [$2, $3].
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

type_into 1 5
type_into 2 3
# Vblank reports are asked for while frames can share a refresh slot (5 and
# 17 ms), and not while they come further apart (33 ms). The program says why
# it asked: at 33 ms a busy machine may paint a late frame just before one on
# time, and only such frames, at most a refresh and a tenth apart, may ask.
log_lines() { wc -l <"$XS_TMP/program.log"; }
asks_since() { tail -n +"$(($1 + 1))" "$XS_TMP/program.log" | grep "vblank report asked for" || true; }
for row in "5 59 61 4" "17 57.8 59.8 4" "33 29.3 31.3 0"; do
    read -r interval low high least_asks <<<"$row"
    type_into 3 "$interval"
    settle
    from=$(log_lines)
    "$frame_watch" --window "$window" --seconds 3 >"$XS_TMP/frames.txt" ||
        fail "frame_watch failed"
    asks_since "$from" >"$XS_TMP/asks.txt"
    asked=$(wc -l <"$XS_TMP/asks.txt")
    echo "interval $interval ms: $asked vblank reports asked for in 3 s"
    if [ "$least_asks" -gt 0 ]; then
        [ "$asked" -ge "$least_asks" ] || fail "interval $interval ms: $asked vblank reports asked for"
    else
        far=$(grep -v -e "unanswered" "$XS_TMP/asks.txt" |
            awk '!/frames [0-9.]+ ms apart/ || $(NF - 2) > 18.34' || true)
        [ -z "$far" ] || fail "interval $interval ms: vblank reports asked for with frames apart: $far"
        [ "$asked" -eq 0 ] || echo "interval $interval ms: asked only for frames close together: $(cat "$XS_TMP/asks.txt")"
    fi
    summary=$(tail -n 1 "$XS_TMP/frames.txt")
    echo "interval $interval ms: $summary"
    fps=$(rate "$XS_TMP/frames.txt")
    [ -n "$fps" ] || fail "no frames from frame_watch"
    echo "interval $interval ms: $fps frames/s by the median interval"
    within "$fps" "$low" "$high" || fail "interval $interval ms: $fps frames/s, not $low-$high"
    # And as many frames as that in the watch's span, give or take a tenth: a
    # frame lost now and then shows here.
    counted=$(field "$XS_TMP/frames.txt" fps)
    within "$counted" "$(awk -v v="$low" 'BEGIN { print v * 0.9 }')" \
        "$(awk -v v="$high" 'BEGIN { print v * 1.1 }')" ||
        fail "interval $interval ms: $counted frames/s in the watch's span"
done

# Said when the first frames were painted.
grep -q "refresh slots from Present vblank events" "$XS_TMP/program.log" ||
    fail "the frame clock does not use Present: $(cat "$XS_TMP/program.log")"

# The model has the circle inside the field on every other tick, from any
# place inside it: the steps are typed with the ticks stopped, since while
# "1000" is typed the steps 1, 10 and 100 would move the circle, and from a
# place outside the field the rule alternates it between two places outside.
click_at 133 428
type_into 3 5
type_into 2 0
type_into 1 1000
settle
# A frame shows the latest of 3 or 4 ticks, so between a third and two thirds
# of the frames show the circle, in a pattern that repeats every 50 ms. The
# screenshots come at random spacings, so that they cannot keep meeting the
# pattern at one phase (at a fixed spacing near 50 ms they did, on Debian 13).
shots=90
# Setting RANDOM fixes the spacings that follow: FRAME_PACE_RANDOM repeats a run.
spacings=${FRAME_PACE_RANDOM:-$$}
RANDOM=$spacings
echo "screenshot spacings from RANDOM=$spacings (FRAME_PACE_RANDOM)"
for i in $(seq "$shots"); do
    xwd -silent -id "$window" >"$XS_TMP/shot$i.xwd"
    sleep "0.0$((RANDOM % 40 + 10))"
done
shown=0
for i in $(seq "$shots"); do
    navy=$(/usr/bin/convert "xwd:$XS_TMP/shot$i.xwd" -crop 705x385+8+8 +repage \
        -fill black +opaque "rgb(0,0,128)" -format '%[fx:maxima]' info:)
    within "$navy" 0.01 1 && shown=$((shown + 1))
done
echo "step 1000: the circle in $shown of $shots screenshots"
[ "$shown" -ge $((shots / 6)) ] && [ "$shown" -le $((shots * 5 / 6)) ] ||
    fail "step 1000: the circle in $shown of $shots screenshots, not about half"
echo "PASS"
