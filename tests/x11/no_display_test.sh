#!/usr/bin/env bash
# With no display, or one that cannot be reached, the program says so in one
# line and exits with code 1 instead of crashing.
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

run() {  # environment... -- prints "code|stderr"
    local err code
    err=$(env "$@" "$program" 2>&1 >/dev/null)
    code=$?
    printf '%s|%s' "$code" "$err"
}

for case in "no display:env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM" \
            "unreachable display:env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4093"; do
    name=${case%%:*}
    read -ra environment <<<"${case#*:}"
    result=$(run "${environment[@]:1}")
    code=${result%%|*}
    message=${result#*|}
    [ "$code" = 1 ] || fail "$name: exit code $code ($message)"
    [ "$(printf '%s\n' "$message" | wc -l)" = 1 ] || fail "$name: not one line: $message"
    case $message in tivolan:*) ;; *) fail "$name: message is '$message'" ;; esac
    echo "$name: $message"
done
echo "PASS"
