#!/usr/bin/env bash
# The handbook page as a browser shows it: self-contained (no script, nothing fetched, every
# picture a data: URI), every picture docpictures took is in it, and headless Chromium reads
# it without a console error and decodes every picture whole (640 x 480). The page drawn is
# saved as OUTPUT_DIR/handbuch.png for looking at. Skipped without chromium.
# Usage: handbook_test.sh HANDBOOK_HTML PICTURE_DIR OUTPUT_DIR
set -u
page=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") pictures=$2 output=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passed=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
check() { if eval "$2"; then passed=$((passed + 1)); else fail "$1"; fi; }

[ -f "$page" ] || { echo "FAILED: no handbook page $page"; exit 1; }
figures=$(grep -c '^<figure id="bild-' "$page")
check "the page holds a script" '! grep -qi "<script" "$page"'
check "the page fetches something: $(grep -oE '(src|href)="[a-z]+:[^"]{0,40}' "$page" | grep -v 'src="data:' | head -3)" \
  '! grep -oE "(src|href)=\"[a-z]+:" "$page" | grep -qv "src=\"data:"'
check "not every picture is a PNG data: URI" \
  '[ "$(grep -c "<img src=\"data:image/png;base64," "$page")" = "$figures" ] && [ "$figures" -gt 0 ]'
while read -r picture; do
  check "the picture ${picture%.png} is not in the page" 'grep -q "^<figure id=\"bild-${picture%.png}\">" "$page"'
done <"$pictures/bilder.txt"

if ! command -v chromium >/dev/null 2>&1; then
  echo "SKIPPED: chromium is not installed (Debian's package chromium, which scripts/install-deps installs): the page is not rendered"
  echo "$passed passed, $failures failed"
  [ "$failures" = 0 ] || exit 1
  exit 77
fi

browser=(chromium --headless --disable-gpu --no-sandbox "--user-data-dir=$work/profile" --enable-logging=stderr --v=0)
# A copy that counts, once everything has loaded, the pictures the browser decoded whole.
probe="$work/probe.html"
sed 's|</body>|<script>addEventListener("load", () => { const all = [...document.images]; document.body.dataset.decoded = all.filter(i => i.complete \&\& i.naturalWidth === 640 \&\& i.naturalHeight === 480).length + "/" + all.length; });</script></body>|' \
  "$page" >"$probe"
timeout 180 "${browser[@]}" --virtual-time-budget=10000 --dump-dom "file://$probe" >"$work/dom" 2>"$work/err"
code=$?
check "chromium --dump-dom ended with $code: $(tail -3 "$work/err")" '[ "$code" = 0 ]'
check "chromium reports a console message: $(grep ':CONSOLE' "$work/err" | head -3)" '! grep -q ":CONSOLE" "$work/err"'
decoded=$(grep -o 'data-decoded="[0-9]*/[0-9]*"' "$work/dom" | head -1 | sed 's/.*="\(.*\)"/\1/')
check "the browser decoded ${decoded:-no count of} pictures whole, not all $figures" '[ "$decoded" = "$figures/$figures" ]'

mkdir -p "$output"
rm -f "$output/handbuch.png"
timeout 180 "${browser[@]}" "--screenshot=$output/handbuch.png" --window-size=1000,4000 "file://$page" >/dev/null 2>"$work/err"
code=$?
check "chromium --screenshot ended with $code: $(tail -3 "$work/err")" '[ "$code" = 0 ] && [ "$(head -c 4 "$output/handbuch.png" | tail -c 3)" = PNG ]'
echo "the page drawn by chromium: $output/handbuch.png"
echo "$passed passed, $failures failed"
[ "$failures" = 0 ]
