#!/usr/bin/env bash
# The manual pages against the programs: each page lists in OPTIONEN exactly the options its
# program's --help names (with -h, --help and --, which every program but tv takes), tv's page
# none; each has the usual sections; and groff and man read the roff without a warning (that
# part skipped, saying so, where they are not installed).
# Usage: manpages_test.sh BIN_DIR MAN_DIR
set -u
bin=$1 mandir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passed=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The option names in a usage line: a word opening with "-" after a blank, "[" or "|".
helpOptions() {
  grep -oE '(^|[][ |])--?[a-z][a-z0-9-]*' | sed -E 's/^[][ |]//'
}

# The option names of a page's OPTIONEN: the bold words opening with "-" on each tag line.
pageOptions() {
  awk '/^\.SH / { inside = ($2 == "OPTIONEN") } inside && tag { print } { tag = ($0 == ".TP") }' "$1" |
    sed 's/\\-/-/g' | grep -oE '\\fB-[^\\]*' | sed 's/^\\fB//'
}

for program in tv talvero talvero-install talvero-check talvero-export talvero-import talvero-kategorien; do
  page="$mandir/$program.1"
  if [ ! -f "$page" ]; then
    fail "$program: no page $page"
    continue
  fi
  if [ "$program" = tv ]; then
    : >"$work/help"  # tv reads no argument at all: --help would open the window
  else
    "$bin/$program" --help >"$work/usage" 2>"$work/err"
    code=$?
    [ "$code" = 0 ] || fail "$program --help ended with $code: $(cat "$work/err")"
    { helpOptions <"$work/usage"; printf '%s\n' -h --help --; } | sort -u >"$work/help"
  fi
  pageOptions "$page" | sort -u >"$work/page"
  if diff "$work/help" "$work/page" >"$work/diff"; then
    passed=$((passed + 1))
  else
    fail "$program: --help and the page differ (< --help, > page): $(tr '\n' ' ' <"$work/diff")"
  fi

  missing=""
  for section in NAME SYNOPSIS BESCHREIBUNG OPTIONEN DATEIEN EXIT-STATUS BEISPIELE; do
    grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}\$" "$page" || missing="$missing $section"
  done
  if [ -z "$missing" ]; then passed=$((passed + 1)); else fail "$program: sections missing:$missing"; fi
  # whatis and lintian read the NAME line as "name \- summary", the name's hyphens escaped.
  name=${program//-/\\\\-}
  grep -q "^$name \\\\- " "$page" || fail "$program: the NAME line is not \"$name \\- summary\""

  if command -v groff >/dev/null 2>&1; then
    groff -man -Tutf8 -ww -z "$page" >"$work/out" 2>&1
    if [ $? = 0 ] && [ ! -s "$work/out" ]; then passed=$((passed + 1)); else fail "$program: groff: $(cat "$work/out")"; fi
  fi
  if command -v man >/dev/null 2>&1; then
    # As lintian reads a page.
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/out"
    if [ $? = 0 ] && [ ! -s "$work/out" ]; then passed=$((passed + 1)); else fail "$program: man: $(cat "$work/out")"; fi
  fi
done
command -v groff >/dev/null 2>&1 || echo "SKIPPED: groff is not installed; the pages' roff is not checked with it"
command -v man >/dev/null 2>&1 || echo "SKIPPED: man is not installed; the pages are not read with it"
echo "$passed passed, $failures failed"
[ "$failures" = 0 ]
