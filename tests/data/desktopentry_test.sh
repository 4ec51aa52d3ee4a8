#!/usr/bin/env bash
# The desktop entry for an installation prefix with a blank and every character the Exec key
# must escape: the exact Exec line, the window class, and desktop-file-validate's verdict.
# Usage: desktopentry_test.sh CMAKE SOURCE_DIR
set -u
cmake=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

prefix='/home/Max Muster/100%/"x"/$HOME/`id`/a\b'
# Quoted, with \ " ` $ escaped; then, the value being a string, every \ doubled; % as %%.
expected='Exec="/home/Max Muster/100%%/\\"x\\"/\\$HOME/\\`id\\`/a\\\\b/bin/talvero"'

"$cmake" -DTEMPLATE="$source/data/talvero.desktop.in" -DOUTPUT="$work/talvero.desktop" -DPREFIX="$prefix" \
  -P "$source/cmake/desktopentry.cmake" || fail "cmake -P desktopentry.cmake ended with $?"
exec_line=$(grep '^Exec=' "$work/talvero.desktop")
[ "$exec_line" = "$expected" ] || fail "the entry says $exec_line, expected $expected"
grep -qx 'StartupWMClass=talvero' "$work/talvero.desktop" || fail "no StartupWMClass=talvero"
! grep -q '@' "$work/talvero.desktop" || fail "a placeholder was left: $(grep '@' "$work/talvero.desktop")"

if ! command -v desktop-file-validate >/dev/null 2>&1; then
  echo "SKIPPED: desktop-file-validate is not installed (scripts/install-deps installs desktop-file-utils)"
  exit 77
fi
desktop-file-validate "$work/talvero.desktop" || fail "desktop-file-validate rejected the entry"
echo "1 passed, 0 failed"
