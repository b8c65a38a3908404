#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# With no display, or one that cannot be reached, the program says so in one
# line and exits with code 1 instead of crashing. Qt's own options on the
# command line count as the environment does: -platform offscreen needs no
# display, and -display names one.
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

# One case a line: name | environment changes | arguments | what stderr says.
cases="no display|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM||*no display*
unreachable display|-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4093||*:4093*
unreachable -display, none in the environment|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM|-display :4093|*:4093*
unreachable --display, none in the environment|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM|--display :4093|*:4093*
-platform xcb overrides offscreen|-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen|-platform xcb|*no display*"
while IFS='|' read -r name environment arguments expected; do
    read -ra environment <<<"$environment"
    read -ra arguments <<<"$arguments"
    message=$(env "${environment[@]}" "$program" "${arguments[@]}" 2>&1 >/dev/null </dev/null)
    code=$?
    [ "$code" = 1 ] || fail "$name: exit code $code ($message)"
    [ "$(printf '%s\n' "$message" | wc -l)" = 1 ] || fail "$name: not one line: $message"
    # shellcheck disable=SC2053 # the expected text is a pattern
    [[ "$message" == tivolan:* && "$message" == $expected ]] || fail "$name: message is '$message'"
    echo "$name: $message"
done <<<"$cases"

# With no display at all, a platform that needs none starts: it runs until
# SIGTERM. (A machine under load may still be starting it when the signal
# comes, before the program handles signals: then the code is 143.) Without
# --foreground, timeout sends the signal twice, to the program and then to its
# whole process group, and a second signal rightly ends the program at once.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
for option in "-platform offscreen" "--platform offscreen"; do
    read -ra arguments <<<"$option"
    message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" \
        timeout --foreground --preserve-status -s TERM 3 "$program" "${arguments[@]}" 2>&1 >/dev/null)
    code=$?
    [ "$code" = 0 ] || [ "$code" = 143 ] || fail "$option with no display: exit code $code ($message)"
    [ -z "$message" ] || fail "$option with no display: the program said: $message"
    echo "$option with no display: ran until SIGTERM (exit code $code)"
done
echo "PASS"
