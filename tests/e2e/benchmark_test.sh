#!/usr/bin/env bash
# scripts/benchmark-idle on this build with a short idle time: it must succeed, print its two
# figures (and those of each idle screen) and leave neither a temporary file nor an X server behind.
# Usage: benchmark_test.sh BIN_DIR
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAILED: $*"; exit 1; }
command -v Xvfb >/dev/null 2>&1 || { echo "SKIPPED: Xvfb is not installed (scripts/install-deps installs it)"; exit 77; }

# The benchmark's own temporary files go into a directory of their own, which also tells
# its X server from any other.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp" "$tmp.out"' EXIT
TMPDIR=$tmp "$here/../../scripts/benchmark-idle" "$(dirname "$bin")" 1 >"$tmp.out" 2>&1
code=$?
out=$(cat "$tmp.out")
rm -f "$tmp.out"
[ "$code" = 77 ] && { echo "$out"; exit 77; }
[ "$code" = 0 ] || fail "benchmark-idle ended with $code: $out"
grep -Eq '^start to mapped window: [0-9]+ ms' <<<"$out" || fail "no start time in: $out"
grep -Eq '^CPU time while idle for 1 s: [0-9]+\.[0-9] ms = [0-9]+\.[0-9]{3} % of one core' <<<"$out" ||
  fail "no idle CPU time in: $out"
for screen in "main menu" editor "balance screen"; do
  grep -Eq "^idle in the $screen: [0-9]+\.[0-9] wake-ups/s, [0-9]+\.[0-9]{4} % of one core" <<<"$out" ||
    fail "no idle figures for the $screen in: $out"
done

left=$(ls -A "$tmp")
[ -z "$left" ] || fail "benchmark-idle left behind in TMPDIR: $left"
for environ in /proc/[0-9]*/environ; do
  proc=${environ%/environ}
  [ "$(cat "$proc/comm" 2>/dev/null)" = Xvfb ] || continue
  if tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "TMPDIR=$tmp"; then
    fail "benchmark-idle left its Xvfb running (pid ${proc#/proc/})"
  fi
done
echo "1 passed, 0 failed"
