#!/usr/bin/env bash
# The real programs under Xvfb: install, start through the launcher, open the information
# screen from the main menu, close it, quit by keys; check the exit code and the reset marker.
# Each step waits for what it leads to (a window, a text on the screen, an exit), never for
# a fixed time: a loaded machine only makes it slower.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
start_xvfb --fbdir
export SCREENGRAB="$bin/screengrab"

work=$(mktemp -d)
at_exit 'rm -rf "$work"'
dir="$work/talvero"
fail() { echo "FAILED: $*"; exit 1; }

"$bin/talvero-install" "$dir" || fail "talvero-install ended with $?"
[ -f "$dir/tv.ini" ] && [ -d "$dir/daten" ] || fail "no installation in $dir"

# tv alone, without the launcher, is refused: the line goes to standard output and, as that
# is no terminal, into a message window titled Talvero, which waits for its button.
(cd "$dir" && exec "$bin/tv") >"$work/refusal" 2>&1 &
tvpid=$!
at_exit 'kill "$tvpid" 2>/dev/null'
box=$(wait_for_message 60 "$tvpid") ||
  fail "tv without launcher showed no message window; it said: $(cat "$work/refusal")"
xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "the message window is no dialog"
# Without a window manager nothing gives the window the keyboard.
xdotool windowfocus --sync "$box" && xdotool key Return
wait_for_exit "$tvpid" || fail "Return did not close the message window"
wait "$tvpid"
code=$?
[ "$code" = 0 ] || fail "tv without launcher ended with $code"
[ "$(cat "$work/refusal")" = "Bitte starten Sie mit >TALVERO< !!!" ] ||
  fail "tv without launcher said: $(cat "$work/refusal")"

"$bin/talvero" "$dir" >"$work/out" 2>&1 &
pid=$!
window=$(wait_for_window) || fail "no window appeared"
[ "$(settings_int3 "$dir/tv.ini" 4)" != 0 ] || fail "the launcher did not set the marker"
xdotool windowfocus --sync "$window" 2>/dev/null || true
running() { kill -0 "$pid" 2>/dev/null; }
# The text at (X, Y) of the picture is TEXT within 60 s, or the test fails with WHAT.
expect_text() {
  wait_for_text "$window" "$1" "$2" "$3" 60 ||
    fail "$4: '$(read_window "$window" text "$1" "$2" ${#3})' at ($1, $2), not '$3'"
}
expect_text 244 115 Talvero "the main menu did not appear"

# "Info" is the fifth row of the main menu (x 260, y 295 on the 640 x 480 screen).
click_at 260 295
expect_text 210 190 "   *TALVERO*" "the click on Info did not open the information screen"
# Escape closes the information screen, Escape chooses "Beenden": the quit question waits.
xdotool key --clearmodifiers Escape
expect_text 244 115 Talvero "Escape did not close the information screen"
xdotool key --clearmodifiers Escape
expect_text 222 178 "Programm beenden" "Escape in the main menu did not ask whether to quit"
running || fail "tv ended although the information screen should have taken one Escape"
# J in the quit question is "Ja".
xdotool key --clearmodifiers j
wait_for_exit "$pid" || { kill "$pid"; fail "tv did not end after the quit question"; }
wait "$pid"
code=$?
[ "$code" = 0 ] || fail "exit code $code: $(cat "$work/out")"
[ "$(settings_int3 "$dir/tv.ini" 4)" = 0 ] || fail "the marker was not reset"
echo "1 passed, 0 failed"
