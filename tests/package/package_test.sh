#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The installed files as the distributions check them: the desktop entry with
# desktop-file-validate, the metainfo with appstreamcli (pedantic), the .deb
# that cpack makes with lintian; then, as root, install it with apt-get, look
# at what it put in place, and remove it again.
set -euo pipefail
source "$(dirname "$0")/../tools/require.sh"
require_tool desktop-file-validate desktop-file-utils
require_tool appstreamcli appstream
require_tool lintian lintian
src=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(desktop-file-validate "$src/data/org.tivolan.tivolan.desktop" 2>&1) || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop-file-validate said: $out"
echo "desktop entry: valid, no remarks"

# Two remarks are expected, and nothing else (the README names both): appstream
# 0.16 (Debian 12) does not know the <developer> tag that 1.0 asks for, and
# 1.0 (Debian 13) wants a homepage, which the project does not have. Its exit
# code counts the latter as a failure: 3, and only with that warning.
code=0
out=$(LC_ALL=C.UTF-8 LANGUAGE= appstreamcli validate --no-net --pedantic "$src/data/org.tivolan.tivolan.metainfo.xml" 2>&1) || code=$?
homepage='^W: [^ ]*:~: url-homepage-missing$'
remarks=$(grep -E '^[EWIP]:' <<<"$out" | grep -vE "^I: [^ ]*:[0-9]+: unknown-tag developer\$|$homepage" || true)
[ -z "$remarks" ] || fail "appstreamcli said: $out"
grep -qE '^(✔|✘) Validation' <<<"$out" || fail "appstreamcli gave no verdict: $out"
[ "$code" = 0 ] || { [ "$code" = 3 ] && grep -qE "$homepage" <<<"$out"; } ||
    fail "appstreamcli failed (exit code $code) for more than the missing homepage: $out"
echo "metainfo: $(tr '\n' ' ' <<<"$out")"
appstream_code=$code

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The package names whoever builds it as its maintainer. A tree configured
# without one makes a package that names no address; this test then packages
# a tree of its own with a packager that is made up, under the top-level
# domain kept for names that must never be real.
if ! grep -q 'set(CPACK_PACKAGE_CONTACT "[^"]*<[^>]*@[^>]*>")' "$build/CPackConfig.cmake"; then
    packager="Package Test <package-test@tivolan.invalid>"
    echo "the build tree names no maintainer's address: packaging for $packager"
    build="$tmp/tree"
    { cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DTIVOLAN_PACKAGER="$packager" && cmake --build "$build"; } >"$tmp/build.log" 2>&1 ||
        { cat "$tmp/build.log"; fail "building a tree to package"; }
fi
(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
# Without file or dpkg-shlibdeps cpack stops, in one line naming the package
# that holds the tool, instead of failing late or making a package whose
# dependencies were never computed. The tool is covered by a file that cannot
# be run, in a mount namespace of this test's own.
if unshare -m --propagation private true 2>/dev/null; then
    for tool in file dpkg-shlibdeps; do
        out=$(cd "$build" && unshare -m --propagation private bash -c \
            'mount --bind /dev/null "$(command -v "$1")" && cpack -G DEB -B "$2"' bash "$tool" "$tmp/without" 2>&1) &&
            fail "cpack made a package without $tool: $out"
        grep -q "the Debian package needs $tool: apt-get install " <<<"$out" ||
            fail "cpack without $tool said: $out"
        echo "cpack without $tool: $(grep -o "the Debian package needs.*" <<<"$out")"
    done
else
    echo "no mount namespace can be made here: cpack without file or dpkg-shlibdeps not tried"
fi
deb=$(ls "$tmp"/tivolan_*.deb)
# Nothing in the package points at an address that does not exist.
mkdir "$tmp/contents"
dpkg-deb -R "$deb" "$tmp/contents"
! grep -rlz 'example\.\(org\|com\|net\)' "$tmp/contents" >/dev/null 2>&1 &&
    ! zgrep -l 'example\.\(org\|com\|net\)' "$tmp/contents"/usr/share/doc/tivolan/*.gz \
        "$tmp/contents"/usr/share/man/man1/*.gz >/dev/null 2>&1 ||
    fail "an invented address in the package: $(grep -rl 'example\.' "$tmp/contents")"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
zcat "$tmp/contents/usr/share/doc/tivolan/changelog.gz" | grep -qF -- " -- $maintainer  " ||
    fail "the changelog is not signed by the maintainer $maintainer"
echo "maintainer: $maintainer, who signs the changelog; no invented address"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "computed dependencies missing: $(dpkg-deb -f "$deb" Depends)"
out=$(lintian --allow-root "$deb" 2>&1 || true)
! grep -q '^E:' <<<"$out" || fail "lintian errors: $out"
# One warning is expected, and only where appstreamcli fails the metainfo for
# the missing homepage alone (AppStream 1.0, above): lintian validates the
# metainfo the same way and warns of the failure (the README names it).
appstream_warning='^W: tivolan: appstream-metadata-validation-failed( |$)'
warnings=$(grep '^W:' <<<"$out" | grep -vE "$appstream_warning" || true)
[ -z "$warnings" ] || fail "lintian warnings: $warnings"
if grep -qE "$appstream_warning" <<<"$out"; then
    [ "$appstream_code" = 3 ] || fail "lintian's AppStream warning, where appstreamcli passed the metainfo: $out"
fi
echo "lintian: no errors, no warnings but the AppStream one ($(grep -c '^W:' <<<"$out" || true) in all)${out:+; $(grep -c . <<<"$out") remarks}"

if [ "$(id -u)" -ne 0 ]; then
    echo "not root: installing and removing the package is not tried"
    exit 0
fi
# Installed, that is: a package removed but not purged leaves only its name.
if dpkg-query -W -f '${Status}' tivolan 2>/dev/null | grep -q ' installed$'; then
    echo "tivolan is installed on this machine already: install test not tried"
    exit 0
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; fail "apt-get install"; }
for f in /usr/bin/tivolan /usr/share/applications/org.tivolan.tivolan.desktop \
         /usr/share/metainfo/org.tivolan.tivolan.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/org.tivolan.tivolan.svg \
         /usr/share/icons/hicolor/128x128/apps/org.tivolan.tivolan.png \
         /usr/share/man/man1/tivolan.1.gz /usr/share/doc/tivolan/copyright; do
    [ -e "$f" ] || { apt-get remove -y -qq tivolan >/dev/null 2>&1; fail "not installed: $f"; }
done
# The Wayland probe module is in the package, in a folder of the program's own.
probe=$(dpkg -L tivolan | grep '/tivolan/modules/tivolan-wayland-probe\.so$' || true)
[ -n "$probe" ] && [ -f "$probe" ] ||
    { apt-get remove -y -qq tivolan >/dev/null 2>&1; fail "the Wayland probe module is not installed"; }
echo "the Wayland probe module: $probe"
# As installed, the program and its module carry no library search path.
bash "$src/tests/tools/no_search_path.sh" /usr/bin/tivolan "$probe" ||
    { apt-get remove -y -qq tivolan >/dev/null 2>&1; fail "a library search path in the package"; }
# The installed program finds its Wayland probe: under KWin, which draws the
# frame only for a program that asks it, the window test passes (77: no KWin
# here).
if bash "$src/tests/wayland/window_test.sh" kwin /usr/bin/tivolan >"$tmp/kwin.log" 2>&1; then
    echo "installed, under kwin: $(grep '^up under kwin' "$tmp/kwin.log")"
elif [ $? = 77 ]; then
    echo "installed, under kwin: not tried ($(tail -n 1 "$tmp/kwin.log"))"
else
    cat "$tmp/kwin.log"
    apt-get remove -y -qq tivolan >/dev/null 2>&1
    fail "the installed program under kwin"
fi
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tivolan >/dev/null 2>&1 || fail "apt-get remove"
[ ! -e /usr/bin/tivolan ] || fail "/usr/bin/tivolan is still there after removal"
[ ! -e "$probe" ] || fail "$probe is still there after removal"
echo "installed and removed cleanly"
echo "PASS"
