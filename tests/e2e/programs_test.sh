#!/usr/bin/env bash
# The real programs under Xvfb: install, start through the launcher, open the information
# screen from the main menu, close it, quit by key; check the exit code and the reset marker.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
start_xvfb

work=$(mktemp -d)
at_exit 'rm -rf "$work"'
dir="$work/talvero"
fail() { echo "FAILED: $*"; exit 1; }

"$bin/talvero-install" "$dir" || fail "talvero-install ended with $?"
[ -f "$dir/tv.ini" ] && [ -d "$dir/daten" ] || fail "no installation in $dir"

# tv alone, without the launcher, is refused: the line goes to standard output and, as that
# is no terminal, into a message window titled Talvero, which waits for its button. (xdotool
# cannot match the window's UTF-8 name; xwininfo lists it, without a class, unlike tv's own.)
(cd "$dir" && exec "$bin/tv") >"$work/refusal" 2>&1 &
tvpid=$!
at_exit 'kill "$tvpid" 2>/dev/null'
box=
for _ in $(seq 400); do
  box=$(xwininfo -root -children 2>/dev/null | awk '$2 == "\"Talvero\":" && $3 == "()" {print $1; exit}')
  [ -n "$box" ] && break
  kill -0 "$tvpid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$box" ] || fail "tv without launcher showed no message window; it said: $(cat "$work/refusal")"
xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "the message window is no dialog"
# Without a window manager nothing gives the window the keyboard.
xdotool windowfocus --sync "$box" && xdotool key Return
for _ in $(seq 100); do kill -0 "$tvpid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$tvpid" 2>/dev/null && fail "Return did not close the message window"
wait "$tvpid"
code=$?
[ "$code" = 0 ] || fail "tv without launcher ended with $code"
[ "$(cat "$work/refusal")" = "Bitte starten Sie mit >TALVERO< !!!" ] ||
  fail "tv without launcher said: $(cat "$work/refusal")"

"$bin/talvero" "$dir" >"$work/out" 2>&1 &
pid=$!
window=$(wait_for_window) || fail "no window appeared"
[ "$(settings_int3 "$dir/tv.ini" 4)" != 0 ] || fail "the launcher did not set the marker"
sleep 2  # the fade-in
xdotool windowfocus --sync "$window" 2>/dev/null || true
running() { kill -0 "$pid" 2>/dev/null; }
press() { xdotool key --clearmodifiers "$1"; sleep 0.6; }

# "Info" is the fifth row of the main menu (x 260, y 295 on the 640 x 480 screen).
read -r width height < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH|HEIGHT/{printf "%s ", $2}')
scale=$(( width / 640 < height / 480 ? width / 640 : height / 480 ))
[ "$scale" -ge 1 ] || scale=1
left=$(( (width - 640 * scale) / 2 )); top=$(( (height - 480 * scale) / 2 ))
xdotool mousemove --window "$window" $(( left + 260 * scale )) $(( top + 295 * scale ))
sleep 0.3
xdotool click 1
sleep 1
# Escape closes the information screen, Escape chooses "Beenden": the quit question waits.
press Escape
press Escape
running || fail "tv ended although the information screen should have taken one Escape"
# Escape in the quit question is "Ja".
press Escape
for _ in $(seq 100); do running || break; sleep 0.05; done
running && { kill "$pid"; fail "tv did not end after the quit question"; }
wait "$pid"
code=$?
[ "$code" = 0 ] || fail "exit code $code: $(cat "$work/out")"
[ "$(settings_int3 "$dir/tv.ini" 4)" = 0 ] || fail "the marker was not reset"
echo "1 passed, 0 failed"
