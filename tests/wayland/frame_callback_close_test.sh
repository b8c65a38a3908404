#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# SIGTERM while the compositor's answer to the window's frame is being read:
# Qt 6.4's Wayland plugin destroys that frame callback on its reading thread
# and again when the window is hidden on the main thread, unlocked, so the
# program must not hide its window until the callback is done. Under gdb, the
# reading thread is held just before it destroys its first callback and the
# main thread alone is given SIGTERM; the thread is let go as soon as the main
# thread either asks Qt for an update (the program waits for the callback) or
# has hidden the window (it did not wait: the callback goes twice, and
# libwayland aborts). The program must then end with code 0.
compositor=$1
program=$2
qt_version=$3
case $qt_version in
    6.4.*) ;;
    *) echo "SKIP: Qt $qt_version locks its frame callbacks; the race is Qt 6.4's"; exit 77 ;;
esac
source "$(dirname "$0")/session.sh"
require_tool gdb gdb
start_compositor "$compositor"

cat >"$tmp/hold.gdb" <<'GDB'
set pagination off
set confirm off
set breakpoint pending on
handle SIGTERM nostop noprint pass
handle SIGPIPE nostop noprint pass
break wl_proxy_destroy if $_thread != 1
break QtWaylandClient::QWaylandDisplay::handleWindowDestroyed
break QtWaylandClient::QWaylandWindow::requestUpdate
disable 2 3
commands 1
  silent
  echo HELD: the reading thread, before it destroys a callback\n
  disable 1
  enable 2 3
  set scheduler-locking on
  thread 1
  signal SIGTERM
end
commands 2
  silent
  echo HIDDEN FIRST: the window went while its callback was held\n
  disable 2 3
  set scheduler-locking off
  continue
end
commands 3
  silent
  echo WAITED: the program asked for an update first\n
  disable 2 3
  set scheduler-locking off
  continue
end
run
GDB
# LeakSanitizer cannot run under ptrace; the other tests look for leaks.
env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    gdb -q -batch -x "$tmp/hold.gdb" --args "$program" >"$tmp/gdb.log" 2>&1 </dev/null
grep -q '^HELD:' "$tmp/gdb.log" || fail "no frame callback was read on another thread: $(tail -n 5 "$tmp/gdb.log")"
grep -q '^HIDDEN FIRST:' "$tmp/gdb.log" &&
    fail "the window was hidden while Qt's frame callback was being destroyed: $(grep -E 'Assertion|signal SIG' "$tmp/gdb.log" | head -n 3)"
grep -q '^WAITED:' "$tmp/gdb.log" || fail "the program did not wait for the frame callback: $(tail -n 5 "$tmp/gdb.log")"
grep -q 'exited normally' "$tmp/gdb.log" || fail "the program did not end with code 0: $(grep -E 'Assertion|exited|signal SIG' "$tmp/gdb.log" | head -n 3)"
echo "SIGTERM while a frame callback was being read: the window waited for it, and the program ended with 0"
echo "PASS"
