#!/usr/bin/env bash
# The Debian package of this build tree, unpacked into a scratch root: its files in their
# places (the handbook among them, its pictures inside it), the programs run from that root's
# /usr/bin (the help, the data check on fresh books, the launcher's window under Xvfb), the
# desktop entry and the metainfo validated, and lintian without errors. Each check whose tool
# is missing is skipped with a message.
# Usage: package_test.sh CPACK BUILD_DIR
set -u
cpack=$1 build=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/xvfb.sh
. "$here/../e2e/xvfb.sh"
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
fail() { echo "FAILED: $*"; exit 1; }

for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps installs dpkg-dev)"
    exit 77
  fi
done

# The build's own package; the release one (scripts/package) differs only in its compiler flags.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/pack" >"$work/cpack.log" 2>&1 ||
  fail "cpack ended with $?: $(cat "$work/cpack.log")"
debs=("$work"/pack/talvero_*_amd64.deb)
[ -f "${debs[0]}" ] || fail "cpack made no talvero_VERSION_amd64.deb: $(ls "$work/pack")"
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x ended with $?"

for file in usr/bin/tv usr/bin/talvero usr/bin/talvero-install usr/bin/talvero-check \
  usr/bin/talvero-export usr/bin/talvero-import usr/bin/talvero-kategorien; do
  [ -f "$root/$file" ] && [ -x "$root/$file" ] || fail "the package holds no program /$file"
done
metainfo=usr/share/metainfo/de.talvero.Talvero.metainfo.xml
for file in usr/share/applications/talvero.desktop usr/share/icons/hicolor/scalable/apps/talvero.svg \
  "$metainfo" usr/share/doc/talvero/README.md usr/share/doc/talvero/copyright \
  usr/share/doc/talvero/changelog.gz usr/share/doc/talvero/handbuch.html \
  usr/share/doc/talvero/doc/images/hauptmenue.png usr/share/doc/talvero/doc/images/buchungsliste.png; do
  [ -f "$root/$file" ] || fail "the package holds no /$file"
done
# The handbook is one page with its pictures inside, and the manual pages say where it is.
handbook=$root/usr/share/doc/talvero/handbuch.html
grep -q '<img src="data:image/png;base64,' "$handbook" || fail "the handbook holds no picture"
! grep -qE '<img src="[^d]' "$handbook" || fail "the handbook names a picture outside itself"
zgrep -q 'handbuch.html' "$root/usr/share/man/man1/tv.1.gz" || fail "the manual page tv(1) does not name the handbook"
exec_line=$(grep '^Exec=' "$root/usr/share/applications/talvero.desktop")
[ "$exec_line" = 'Exec="/usr/bin/talvero"' ] || fail "the desktop entry says $exec_line, not the installed launcher"
# The description names every program the package brings, the HTML overview among them.
description=$(dpkg-deb -f "$deb" Description)
for name in tv talvero talvero-install talvero-check talvero-import talvero-export talvero-kategorien HTML; do
  grep -qw -- "$name" <<<"$description" || fail "the package's description does not name $name"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0; do
  [[ "$depends" == *"$library "* ]] || fail "the package does not depend on $library: $depends"
done

bin=$root/usr/bin
help=$("$bin/talvero" --help 2>&1) || fail "talvero --help ended with $?: $help"
[[ "$help" == *"Aufruf: talvero"* ]] || fail "talvero --help printed no usage line: $help"
"$bin/talvero-install" "$work/books" >/dev/null || fail "talvero-install ended with $?"
check=$("$bin/talvero-check" "$work/books" 2>&1) || fail "talvero-check on fresh books ended with $?: $check"

if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$root/usr/share/applications/talvero.desktop" ||
    fail "desktop-file-validate rejected the installed entry"
else
  echo "SKIPPED: desktop-file-validate is not installed (scripts/install-deps installs desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$root/$metainfo" || fail "appstreamcli rejected the metainfo"
else
  echo "SKIPPED: appstreamcli is not installed (scripts/install-deps installs appstream)"
fi
if command -v lintian >/dev/null 2>&1; then
  # Errors fail; warnings (no manual page, say) are printed for the reader.
  report=$(lintian --fail-on error "$deb" 2>&1)
  status=$?
  grep -v 'running with root privileges' <<<"$report"
  [ "$status" -eq 0 ] || fail "lintian ended with $status (errors on the package)"
else
  echo "SKIPPED: lintian is not installed (scripts/install-deps installs it)"
fi

# Last, since it skips the rest where no X server can start: the menu's launcher, which finds
# tv beside itself in the scratch root.
start_xvfb
launch_talvero "$work/xbooks" "$work/talvero.out"
echo "1 passed, 0 failed"
