#!/usr/bin/env bash
# Every shell command that README.md and the handbook show, run as a reader would run it. The
# commands are the lines of the fenced blocks marked "```sh"; each file's blocks run in order
# in a scratch home of their own (HOME, the current directory), which holds the example books
# as the default installation, an old DOS installation copied to ~/alter-pc/TV and the
# statement files the documents name, with the built programs first on PATH and the built
# manual pages on MANPATH. Each command must end with exit code 0; afterwards the books must
# still pass talvero-check.
# Not run, but checked: what opens the window (tv, talvero, ./run: the program is there,
# talvero --help answers), ./test (it is there; it runs this test), and what builds or installs
# (cmake, scripts/..., sudo: the tool is there), which would rebuild the release tree or
# install into the real home.
# Usage: commands_test.sh SOURCE_DIR BIN_DIR TOOLS_DIR MAN_DIR
set -u
source_dir=$(cd "$1" && pwd) bin=$(cd "$2" && pwd) tools=$(cd "$3" && pwd) mandir=$(cd "$4" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passed=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

statements=$source_dir/tests/fixtures/statements
mkdir -p "$work/man/man1"
cp "$mandir"/*.1 "$work/man/man1/"

# The commands of FILE's "```sh" blocks, one a line, as "LINE<TAB>COMMAND"; an unclosed block
# is reported as a command "!unclosed".
commands_of() {
  awk '
    /^```sh[ \t]*$/ { inside = 1; start = NR; next }
    /^```/ && inside { inside = 0; next }
    inside && $0 !~ /^[ \t]*(#|$)/ { print NR "\t" $0 }
    END { if (inside) print start "\t!unclosed" }
  ' "$1"
}

# A scratch home as a reader's: the example books, a DOS copy, the statements of the examples.
make_home() {
  local home=$1
  mkdir -p "$home"
  "$tools/docpictures" books "$home/.local/share/talvero" || return 1
  "$tools/docpictures" dosbooks "$home/alter-pc/TV" || return 1
  cp "$source_dir/tests/doc/umsaetze.csv" "$source_dir/tests/doc/kontoauszug.xml" "$home/" &&
    cp "$statements/mt940.sta" "$home/auszug.sta" &&
    cp "$statements/custom.rules" "$home/meine-bank.rules" &&
    cp "$statements/custom.csv" "$home/export.csv"
}

# The program a command line starts: its first word after any VAR=value.
program_of() {
  local word words
  read -ra words <<<"$1"
  for word in "${words[@]}"; do
    [[ "$word" == *=* && "$word" != -* ]] && continue
    echo "$word"
    return
  done
}

# Runs or checks one command in the scratch home; answers 0 when it did as it should.
try_command() {
  local home=$1 line=$2 program
  program=$(program_of "$line")
  how=checked
  case "$program" in
    tv) command -v tv >/dev/null ;;
    talvero) talvero --help >/dev/null ;;
    ./run | ./test) [ -x "$source_dir/${program#./}" ] ;;
    sudo) command -v "$(program_of "${line#sudo }")" >/dev/null ;;
    cmake) command -v cmake >/dev/null ;;
    scripts/*) [ -x "$source_dir/$program" ] ;;
    *)
      how=ran
      (cd "$home" && HOME=$home timeout 120 bash -o pipefail -c "$line") >"$work/out" 2>&1
      ;;
  esac
}

export PATH="$bin:$PATH" MANPATH="$work/man" MANPAGER=cat PAGER=cat LC_ALL=C.UTF-8
unset XDG_DATA_HOME

total=0
readme_commands=0
for file in "$source_dir/README.md" "$source_dir"/doc/handbuch/*.txt; do
  name=${file#"$source_dir"/}
  home="$work/home-$(basename "$file")"
  make_home "$home" || { fail "$name: the scratch home could not be made"; continue; }
  while IFS=$'\t' read -r number line; do
    total=$((total + 1))
    [ "$name" = README.md ] && readme_commands=$((readme_commands + 1))
    if [ "$line" = '!unclosed' ]; then
      fail "$name:$number: the \`\`\`sh block is not closed"
    elif try_command "$home" "$line"; then
      echo "$how $name:$number: $line"
      passed=$((passed + 1))
    else
      fail "$name:$number: \`$line\` ended with $?: $(cat "$work/out" 2>/dev/null)"
    fi
    : >"$work/out"
  done < <(commands_of "$file")
  # Whatever the commands did, the books are sound.
  if [ -f "$home/.local/share/talvero/tv.ini" ]; then
    check=$(HOME=$home talvero-check 2>&1) || fail "$name: after its commands talvero-check says: $check"
  fi
done
[ "$readme_commands" -gt 0 ] || fail "README.md shows no command in a \`\`\`sh block"
[ "$total" -gt "$readme_commands" ] || fail "the handbook shows no command in a \`\`\`sh block"
echo "$passed passed, $failures failed"
[ "$failures" = 0 ]
