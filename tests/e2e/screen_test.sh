#!/usr/bin/env bash
# The main menu read back from the real window under Xvfb, through the window's scaling:
# its title and an item as text, the colours of its title tab and body; its picture goes to
# test-output/mainmenu-xvfb.png.
# Usage: screen_test.sh BIN_DIR
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
start_xvfb --fbdir
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
fail() { echo "FAILED: $*"; exit 1; }
export SCREENGRAB="$bin/screengrab"

launch_talvero "$work/talvero" "$work/out"

# popupMenu(210, 100, ...) with "Abschluß", eight characters, the widest: the title tab
# spans x 220..315, y 107..129, and the title stands at (244, 115).
wait_for_text "$window" 244 115 Talvero ||
  fail "the menu's title read '$(read_window "$window" text 244 115 7)' (window $(window_geometry "$window"))"
mapfile -t seen < <(read_window "$window" text 244 225 8 pixel 230 120 pixel 230 132)
[ "${seen[0]:-}" = "Abschluß" ] || fail "the third item read '${seen[0]:-}'"
[ "${seen[1]:-}" = 7 ] || fail "the title tab has colour ${seen[1]:-none}, not 7"
[ "${seen[2]:-}" = 8 ] || fail "the menu's body has colour ${seen[2]:-none}, not 8"
read_window "$window" png "$(dirname "$bin")/test-output/mainmenu-xvfb.png" || fail "no picture written"
kill -0 "$pid" 2>/dev/null || fail "tv ended: $(cat "$work/out")"
echo "1 passed, 0 failed"
