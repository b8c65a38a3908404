# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Sourced by the scripts here: installs the Debian packages that are missing and
# configures and builds a tree.
set -euo pipefail
TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building, running and testing need, by names that Debian 12 and 13
# both have (no compiler version: each release's default clang). llvm brings
# llvm-symbolizer, without which the sanitizers' reports name no functions and
# their suppressions by function cannot match.
BUILD_PACKAGES=(cmake ninja-build g++ binutils pkg-config qt6-base-dev qt6-base-private-dev libxcb1-dev
                libxcb-damage0-dev libxcb-present-dev libglib2.0-dev libwayland-dev libwayland-bin
                wayland-protocols libgtest-dev libgmock-dev fonts-liberation2)
# What a user needs beyond building: Qt's own texts (the edits' context menu,
# the error box's button) in the user's language.
RUN_PACKAGES=(qt6-translations-l10n)
# (The window managers at the end: the window is tried under each of them.)
TEST_PACKAGES=(xvfb xauth openbox xdotool x11-utils x11-apps x11-xkb-utils wmctrl imagemagick python3
               clang libclang-rt-dev llvm qt6-wayland weston mutter kwin-wayland
               kwin-style-breeze desktop-file-utils
               appstream lintian dpkg-dev file valgrind gdb dbus-daemon dbus-bin dbus-x11 at-spi2-core
               python3-pyatspi reuse kwin-x11 awesome fvwm3 i3-wm fluxbox xfwm4 metacity)

# What tests/x11/xsession.sh calls (it stops at the first one missing): the
# benchmarks, which run in its X session, install these.
X_SESSION_PACKAGES=(xvfb xauth openbox xdotool x11-utils x11-apps wmctrl imagemagick)

# Installs those of the named packages that are not installed yet.
install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "These Debian packages are missing: ${missing[*]}" >&2
            echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
            exit 1
        fi
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$TOP" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}
