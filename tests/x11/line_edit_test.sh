#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Our line edit against Qt's in a real X server, as a user meets them: the
# same clicks, keys, paste and drag go to each (edit_pair shows both in one
# window), and each screenshot of ours must be the one of Qt's, to the pixel.
# A short right-to-left text and where clicks put the cursor in it, a pasted
# tab, an overflowing text after twelve Backspaces at its end, and the drop
# caret and the drop of text dragged from another edit; the selection
# dragged out into another edit, and within the edit itself.
source "$(dirname "$0")/xsession.sh"
pair=$2

xs_start_x
xs_start_wm
rtl=$(printf '\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d')  # a Hebrew word
xs_launch "$pair" "$rtl" "$(printf 'a\tb')"
xs_wait_for_line "$XS_TMP/program.log" ready 10
window=$(xs_find_window "edit pair")
read -r wx wy _ _ < <(xs_geometry "$window")
# The edits' tops in the window (edit_pair): the drag source, ours, Qt's.
declare -A top=([source]=10 [ours]=50 [ref]=90)

# Saves the picture of edit $1 (160 x 24) as $2.
crop() {
    xwd -silent -id "$window" | /usr/bin/convert xwd:- -depth 8 -crop "160x24+10+${top[$1]}" \
        +repage "png:$2"
}
same() { [ "$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# Waits until edit $1 shows something other than picture $2, the same in
# two looks in a row; saves that as $3.
changed_from() {
    local edit=$1 before=$2 out=$3
    for _ in $(seq 100); do
        crop "$edit" "$out"
        if ! same "$out" "$before"; then
            sleep 0.05
            crop "$edit" "$XS_TMP/again.png"
            same "$out" "$XS_TMP/again.png" && return 0
        fi
        sleep 0.05
    done
    return 1
}
# Waits up to 5 s until Qt's edit shows what ours showed ($1); keeps both
# pictures for a look where it never does.
ref_shows() {
    local what=$1 picture=$2
    if ! xs_wait_until 5 eval 'crop ref "$XS_TMP/ref.png" && same "$XS_TMP/ref.png" "$picture"'; then
        mkdir -p "${TIVOLAN_SHOTS:-/tmp}"
        cp "$picture" "${TIVOLAN_SHOTS:-/tmp}/line_edit_ours.png"
        cp "$XS_TMP/ref.png" "${TIVOLAN_SHOTS:-/tmp}/line_edit_ref.png"
        fail "$what: Qt's edit shows otherwise (line_edit_ours.png, line_edit_ref.png in ${TIVOLAN_SHOTS:-/tmp})"
    fi
    echo "$what: as in Qt's edit"
}
# Clicks edit $1 at x $2 of its own.
click() { xdotool mousemove --window "$window" $((10 + $2)) $((${top[$1]} + 12)) click 1; }
press() { xdotool key --clearmodifiers "$@"; }

# Unfocused, both show the short right-to-left text alike.
crop ours "$XS_TMP/ours.png"
ref_shows "a short right-to-left text" "$XS_TMP/ours.png"

# Clicks into it put the cursor where Qt's clicks do.
# (Each click moves the cursor from where the last one left it.)
for x in 150 20 141 20 147; do
    cp "$XS_TMP/ours.png" "$XS_TMP/before.png"
    click ours "$x"
    changed_from ours "$XS_TMP/before.png" "$XS_TMP/ours.png" || fail "a click at $x showed nothing"
    click ref "$x"
    ref_shows "a click at x $x in the right-to-left text" "$XS_TMP/ours.png"
done

# Waits up to 10 s for edit $1's text to become one that matches $2.
text_is() {
    xs_wait_until 10 grep -q "^$1 $2\$" "$XS_TMP/program.log" ||
        fail "$1 never held the text $2: $(tail -n 3 "$XS_TMP/program.log")"
}
# Saves edit $1's picture as $2 once two looks in a row agree.
settled() {
    crop "$1" "$2"
    for _ in $(seq 50); do
        sleep 0.1
        crop "$1" "$XS_TMP/again.png"
        same "$2" "$XS_TMP/again.png" && return 0
        cp "$XS_TMP/again.png" "$2"
    done
    fail "$1 never settled"
}

# A pasted tab reaches to a tab stop.
for edit in ours ref; do
    click "$edit" 20
    press ctrl+a ctrl+v
    text_is "$edit" "a$(printf '\t')b"
    # Ours is seen while it has the focus, as Qt's then.
    [ "$edit" = ref ] || settled ours "$XS_TMP/ours.png"
done
ref_shows "a pasted tab" "$XS_TMP/ours.png"

# An overflowing text, twelve Backspaces at its end.
long="$(printf '7%.0s' $(seq 60))abcdefghijklmnopq"
for edit in ours ref; do
    click "$edit" 20
    press ctrl+a
    xdotool type -- "$long"
    text_is "$edit" "$long"
    press End
    xdotool key --clearmodifiers --repeat 12 BackSpace
    text_is "$edit" "${long:0:65}"
    [ "$edit" = ref ] || settled ours "$XS_TMP/ours.png"
done
ref_shows "an overflowing text after twelve Backspaces at its end" "$XS_TMP/ours.png"

# Text dragged from the edit above: over ours and over Qt's, each shows the
# drop caret where the text would go (compared with the mouse still held);
# dropped, it goes in there.
drag_onto() {
    local edit=$1 shot=$2
    click source 20
    press ctrl+a
    settled "$edit" "$XS_TMP/before.png"
    xdotool mousemove --window "$window" 40 22 mousedown 1
    for step in 4 10 20 30; do xdotool mousemove --window "$window" 40 $((22 + step)); done
    for y in $(seq 50 5 $((${top[$edit]} + 12))); do xdotool mousemove --window "$window" 50 "$y"; done
    changed_from "$edit" "$XS_TMP/before.png" "$shot" || fail "no drop caret over $edit"
    settled "$edit" "$shot"
    xdotool mouseup 1
    text_is "$edit" ".*dragged.*"
}
drag_onto ours "$XS_TMP/ourscaret.png"
drag_onto ref "$XS_TMP/refcaret.png"
if ! same "$XS_TMP/ourscaret.png" "$XS_TMP/refcaret.png"; then
    mkdir -p "${TIVOLAN_SHOTS:-/tmp}"
    cp "$XS_TMP/ourscaret.png" "${TIVOLAN_SHOTS:-/tmp}/line_edit_ours.png"
    cp "$XS_TMP/refcaret.png" "${TIVOLAN_SHOTS:-/tmp}/line_edit_ref.png"
    fail "the drop caret: Qt's edit shows it otherwise"
fi
echo "the drop caret: as in Qt's edit"
grep -q "^ours $(grep '^ref .*dragged' "$XS_TMP/program.log" | tail -n 1 | cut -d' ' -f2-)\$" \
    "$XS_TMP/program.log" || fail "the drop: $(grep dragged "$XS_TMP/program.log")"
settled ours "$XS_TMP/ours.png"
ref_shows "the dropped text" "$XS_TMP/ours.png"

# Drags the mouse, held, from x $2 of edit $1 to x $4 of edit $3, and lets go.
drag() {
    xdotool mousemove --window "$window" $((10 + $2)) $((${top[$1]} + 12)) mousedown 1
    for step in 4 10 20; do xdotool mousemove --window "$window" $((10 + $2 + step)) $((${top[$1]} + 12)); done
    xdotool mousemove --window "$window" $((10 + $4)) $((${top[$3]} + 12))
    xdotool mousemove --window "$window" $((10 + $4 + 1)) $((${top[$3]} + 12)) mouseup 1
}
# The selection dragged out goes in where it is let go, and stays too: Qt's
# edits offer it as a copy.
for edit in ours ref; do
    click "$edit" 20
    press ctrl+a BackSpace
    xdotool type -- "abc def"
    text_is "$edit" "abc def"
    click source 20
    press ctrl+a BackSpace
    text_is source ""
    click "$edit" 20
    press Home shift+Right shift+Right shift+Right
    drag "$edit" 8 source 100
    text_is source abc
done
[ "$(grep '^ours ' "$XS_TMP/program.log" | tail -n 1)" = "ours abc def" ] ||
    fail "the text dragged out left ours: $(grep '^ours ' "$XS_TMP/program.log" | tail -n 1)"
echo "the selection dragged out: copied, as from Qt's edit"
# Within the edit, let go past its end: a copy goes there, selected.
for edit in ours ref; do
    click "$edit" 20
    press Home shift+Right shift+Right shift+Right
    drag "$edit" 8 "$edit" 150
    text_is "$edit" "abc defabc"
    [ "$edit" = ref ] || settled ours "$XS_TMP/ours.png"
done
ref_shows "the selection dragged within the edit" "$XS_TMP/ours.png"
