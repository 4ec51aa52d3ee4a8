#!/usr/bin/env bash
# The real programs under Xvfb: install, start through the launcher, quit by key, check the
# exit code and that the launcher marker was reset.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
dir="$work/talvero"
fail() { echo "FAILED: $*"; exit 1; }

"$bin/talvero-install" "$dir" || fail "talvero-install ended with $?"
[ -f "$dir/tv.ini" ] && [ -d "$dir/daten" ] || fail "no installation in $dir"

# tv alone, without the launcher, is refused.
out=$(cd "$dir" && "$bin/tv")
[ "$out" = "Bitte starten Sie mit >TALVERO< !!!" ] || fail "tv without launcher said: $out"

"$bin/talvero" "$dir" >"$work/out" 2>&1 &
pid=$!
window=$(wait_for_window) || fail "no window appeared"
[ "$(settings_int3 "$dir/tv.ini" 4)" != 0 ] || fail "the launcher did not set the marker"
sleep 2  # the fade-in
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "tv did not end after Escape"; }
wait "$pid"
code=$?
[ "$code" = 0 ] || fail "exit code $code: $(cat "$work/out")"
[ "$(settings_int3 "$dir/tv.ini" 4)" = 0 ] || fail "the marker was not reset"
echo "1 passed, 0 failed"
