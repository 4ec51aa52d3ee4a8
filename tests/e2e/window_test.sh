#!/usr/bin/env bash
# The desktop window under Xvfb, without a window manager, on a German keyboard: the class,
# title and icon a taskbar goes by, a click made while the main menu fades in, the quit
# question answered by keys, full screen and resizing, the keypad with and without Num Lock,
# and keys typed ahead into a field.
# Usage: window_test.sh BIN_DIR
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
for tool in xprop xwininfo setxkbmap numlockx; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "SKIPPED: $tool is not installed (scripts/install-deps installs it)"; exit 77; }
done
start_xvfb --fbdir
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
fail() { echo "FAILED: $*"; exit 1; }
export SCREENGRAB="$bin/screengrab"
passed=0

# Xvfb resets the keyboard (layout and locks) whenever its last client leaves: a client that
# stays for the whole script keeps the German layout between the runs. xprop -spy prints the
# root's properties once it is connected.
xprop -root -spy >"$work/keeper" 2>/dev/null &
at_exit "kill $! 2>/dev/null"
for _ in $(seq 200); do [ -s "$work/keeper" ] && break; sleep 0.05; done
setxkbmap de || fail "setxkbmap de failed"
setxkbmap -query | grep -Eq '^layout: +de$' || fail "the layout is not German: $(setxkbmap -query)"
numlockx off

"$bin/talvero-install" "$work/talvero" >/dev/null || fail "talvero-install ended with $?"

pid=
at_exit 'kill "$pid" 2>/dev/null'
start_talvero() {
  # The home is the work directory, so that the title names the books as "~/talvero".
  HOME="$work" "$bin/talvero" "$work/talvero" >"$work/out" 2>&1 &
  pid=$!
  window=$(wait_for_window) || fail "no window appeared: $(cat "$work/out")"
}
# Waits up to 60 s for tv to end; checks its exit code.
ended() {
  wait_for_exit "$pid" || { kill "$pid"; fail "$1"; }
  wait "$pid"
  local code=$?
  [ "$code" = 0 ] || fail "exit code $code: $(cat "$work/out")"
}
stop_talvero() {
  kill "$pid" 2>/dev/null
  ended "tv did not end on SIGTERM"
}
# The pointer, drawn into Xvfb's screen, out of the way of the text read back.
park_pointer() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$window" $(window_point 636 476)
}
# The text at (X, Y) of the picture is TEXT within S seconds (15), or the test fails with WHAT.
expect_text() {
  wait_for_text "$window" "$1" "$2" "$3" "${5:-15}" ||
    fail "$4: '$(read_window "$window" text "$1" "$2" ${#3})' at ($1, $2), not '$3'"
}
# The colour of the picture's pixel (X, Y) is C within 15 s, or the test fails with WHAT.
expect_pixel() {
  local seen
  seen=$(wait_for_pixel "$window" "$1" "$2" "$3" 15) || fail "$4: colour $seen at ($1, $2), not $3"
}
# TEXT no longer reads at (X, Y) within 15 s, or the test fails with WHAT.
expect_no_text() {
  local deadline=$(($(_now_us) + 15000000))
  while [ "$(read_window "$window" text "$1" "$2" ${#3})" = "$3" ]; do
    [ "$(_now_us)" -lt "$deadline" ] || fail "$4"
    sleep 0.1
  done
}

# --- The class and icon, and "Beenden" clicked while the main menu fades in --------------
start_talvero
click_at 260 330  # the menu's sixth row; the fade takes over a second
[ "$(xprop -id "$window" WM_CLASS)" = 'WM_CLASS(STRING) = "talvero", "talvero"' ] ||
  fail "the window's class: $(xprop -id "$window" WM_CLASS)"
# The title names the books, the home as "~", in UTF-8 for the window manager and the taskbar.
title=$'"Talvero \u2013 ~/talvero"'
for property in _NET_WM_NAME WM_NAME; do
  [ "$(LC_ALL=C.UTF-8 xprop -id "$window" "$property")" = "$property(UTF8_STRING) = $title" ] ||
    fail "the window's $property: $(LC_ALL=C.UTF-8 xprop -id "$window" "$property")"
done
# 64, 64, then the pixels row by row as ARGB: a transparent corner, the blue square, the
# grey title bar.
mapfile -t icon < <(xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON |
  cut -d= -f2 | tr -d ' ' | tr ',' '\n')
pixel() { echo "${icon[2 + $2 * 64 + $1]:-none}"; }
[ "${icon[0]:-}x${icon[1]:-}" = 64x64 ] || fail "no 64 x 64 icon: ${icon[*]:0:2}"
[ $(($(pixel 0 0) >> 24)) = 0 ] && [ "$(pixel 32 4)" = $((0xFF0000AA)) ] && [ "$(pixel 16 18)" = $((0xFFAAAAAA)) ] ||
  fail "the icon's pixels: $(pixel 0 0) $(pixel 32 4) $(pixel 16 18)"
passed=$((passed + 1))

expect_text 222 178 "Programm beenden" "the click during the fade-in was lost" 15
passed=$((passed + 1))

# --- The quit question answered by keys ---------------------------------------------------
# Escape, N and Enter on the highlighted "Nein" close it and the menu stays: Escape in the
# menu asks again, which a program that had ended could not. Right moves the dotted frame of
# the highlight from "Nein" (its corner at (228, 219)) to "Ja" ((318, 219)); Enter then ends.
expect_pixel 228 219 0 "no highlight on Nein"
for answer in Escape n Return; do
  xdotool key "$answer"
  expect_no_text 222 178 "Programm beenden" "$answer did not close the quit question"
  xdotool key Escape
  expect_text 222 178 "Programm beenden" "after $answer in the quit question the main menu did not ask again"
done
xdotool key Right
expect_pixel 318 219 0 "Right did not move the highlight onto Ja"
expect_pixel 228 219 7 "Right left the highlight on Nein"
read_window "$window" png "$(dirname "$bin")/test-output/quit-question-xvfb.png" || fail "no picture written"
xdotool key Return
ended "Right and Enter in the quit question did not end tv"
passed=$((passed + 1))
# J ends it too.
start_talvero
expect_text 244 115 Talvero "the main menu's title" 30
xdotool key Escape
expect_text 222 178 "Programm beenden" "Escape in the main menu did not ask whether to quit"
xdotool key j
ended "J in the quit question did not end tv"
passed=$((passed + 1))

# --- Full screen without a window manager, and a size change ------------------------------
start_talvero
expect_text 244 115 Talvero "the main menu's title" 30
# Nothing on the screen tells when a toggle has been handled (the picture should not move);
# the quit question, opened by a key after it, tells that the keys before it were. Enter
# there is "Nein".
park_pointer
for toggles in once twice; do
  xdotool key F11 Escape
  expect_text 222 178 "Programm beenden" "after F11 $toggles the picture is not where the window's size puts it"
  xdotool key Return
  expect_no_text 222 178 "Programm beenden" "after F11 $toggles Enter did not close the quit question"
done
expect_text 244 115 Talvero "after F11 twice the picture is not where the window's size puts it"
xdotool windowmove "$window" 0 0 windowsize "$window" 1920 1080
park_pointer
expect_text 244 115 Talvero "after a resize to 1920 x 1080 the picture is not centred at scale 2"
click_at 260 295  # "Info"
park_pointer
expect_text 258 158 "...ÜBER..." "the click on Info after F11 and a resize did not open the information screen"
stop_talvero
passed=$((passed + 1))

# --- The keypad and keys typed ahead, in the date corner's date entry ---------------------
# Num Lock is on as tv starts; later it is switched by numlockx, as desktops do, without a
# key press the window could see.
numlockx on
# The sound through ALSA, on a card no machine has: what ALSA says about it is checked below.
SDL_AUDIODRIVER=alsa ALSA_CARD=Talvero-none start_talvero
expect_text 244 115 Talvero "the main menu's title" 30
click_at 570 15
expect_text 222 168 "Neues Datum eingeben :" "no date entry"
park_pointer
field() { expect_text 222 210 "$(printf '%-10s' "$1")" "$2"; }
# Del, then a burst of typed keys: the field takes every one.
xdotool key Delete
xdotool type --delay 0 "1.1.96"
field "1.1.96" "keys typed ahead were lost"
passed=$((passed + 1))
# With Num Lock the keypad types: 1, 2, the decimal key's "," (which a date refuses), 3.
xdotool key Delete 87 88 91 89
field "123" "the keypad with Num Lock"
# Without it the keypad is the cursor block: the decimal key is Del, 8 is Up.
numlockx off
xdotool key 91 80
field "" "the keypad's Del without Num Lock"
# Keypad digits between typed dots, and the keypad's Enter, set the date.
numlockx on
xdotool key 87 period 87 period 81 85 104
expect_text 549 12 "1.1.1996" "the date typed on the keypad"
numlockx off
# The break tone opens the sound device: whatever the sound libraries say while they look for
# one (ALSA's "cannot find card") stays out of the user's terminal. The key
# after the break (the quit question, opened once the tone has ended) tells that the break was
# taken.
xdotool key ctrl+Pause Escape
expect_text 222 178 "Programm beenden" "Escape after the break tone did not open the quit question"
stop_talvero
! grep -E "ALSA|XDG_RUNTIME_DIR|cannot find card" "$work/out" || fail "the sound libraries' probing reached the terminal"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
