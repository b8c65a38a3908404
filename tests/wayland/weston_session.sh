# Sourced by the Wayland tests: a private headless Weston on socket
# $WESTON_SOCKET, torn down when the test exits; the test is skipped (77)
# where Weston cannot start on this machine. The tests read the client's
# WAYLAND_DEBUG log, which names objects as wl_surface@13 up to libwayland
# 1.22 (Debian 12) and as wl_surface#13 from 1.23 (Debian 13).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/require.sh"
require_tool weston weston

tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=$WESTON_SOCKET
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$tmp/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.05; done
if [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; then
    echo "SKIP: weston cannot start here: $(tail -n 3 "$tmp/weston.log")"
    exit 77
fi
