#!/usr/bin/env bash
# The font converter runs in every build: it must be silent when it succeeds (glyphs drawn
# from the fallback table are no fault) and say why when it fails.
# Usage: fontgen_test.sh FONTGEN FONT8 FONT16
set -u
fontgen=$1 small=$2 large=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

"$fontgen" "$small" "$large" "$work/fontdata.cpp" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 0 ] || fail "fontgen ended with $code: $(cat "$work/err")"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "fontgen printed on success: $(cat "$work/out" "$work/err")"
grep -q '^const uint8_t Font8x16\[256\]\[16\]' "$work/fontdata.cpp" || fail "no 8 x 16 table written"
grep -q '^const int Font8x16FallbackCount = [1-9]' "$work/fontdata.cpp" ||
  fail "the fonts lack no glyph any more: this test no longer covers the fallback case"

printf 'no font at all' >"$work/broken.psf"
"$fontgen" "$work/broken.psf" "$large" "$work/broken.cpp" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "fontgen ended with $code on a broken font"
[ ! -s "$work/out" ] || fail "fontgen printed its failure to standard output"
grep -q '^fontgen: broken.psf: not a PSF1 or PSF2 font$' "$work/err" || fail "fontgen said: $(cat "$work/err")"
[ ! -e "$work/broken.cpp" ] || fail "fontgen wrote an output despite the failure"
echo "2 passed, 0 failed"
