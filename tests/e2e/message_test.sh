#!/usr/bin/env bash
# The message window of a refusal, shown because the programs run without a terminal: SIGTERM
# and SIGHUP end the program as the window's button would, with nothing of it left behind,
# and a tv killed outright while its message shows leaves its books free for the data check.
# Usage: message_test.sh BIN_DIR
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
command -v xwininfo >/dev/null 2>&1 ||
  { echo "SKIPPED: xwininfo is not installed (scripts/install-deps installs it)"; exit 77; }
start_xvfb
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
fail() { echo "FAILED: $*"; exit 1; }

# Every process below PID, by the parent links of the process table.
descendants() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END { for (p in parent) { q = parent[p]; for (n = 0; q != root && q in parent && n < 64; n++) q = parent[q]
                              if (q == root) print p } }'
}
# Waits up to 30 s until none of the PIDs runs any more (a zombie runs no more).
all_gone() {
  local deadline=$(($(_now_us) + 30000000)) p state left
  while :; do
    left=
    for p in "$@"; do
      state=$(ps -o stat= -p "$p" 2>/dev/null) || continue
      [[ $state == Z* ]] || left="$left $p"
    done
    [ -z "$left" ] && return 0
    [ "$(_now_us)" -lt "$deadline" ] || { echo "$left"; return 1; }
    sleep 0.05
  done
}

# Starts "$@" in DIR without a terminal (standard input, output and error files), output in
# $work/$NAME; sets started and helpers (the processes below it once its message shows).
start_refused() {
  local name=$1 dir=$2
  shift 2
  (cd "$dir" && exec "$@") </dev/null >"$work/$name" 2>&1 &
  started=$!
  at_exit "kill $started 2>/dev/null"
  wait_for_message 60 "$started" >/dev/null ||
    fail "$name showed no message window; it said: $(cat "$work/$name")"
  helpers=$(descendants "$started")
}
# The process $started ends by itself within 60 s with exit code CODE, saying TEXT.
ends_with() {
  local name=$1 code=$2 text=$3 ended left
  wait_for_exit "$started" || fail "$name did not end while its message window showed"
  wait "$started"
  ended=$?
  [ "$ended" = "$code" ] || fail "$name ended with $ended: $(cat "$work/$name")"
  [ "$(cat "$work/$name")" = "$text" ] || fail "$name said: $(cat "$work/$name")"
  # shellcheck disable=SC2086  # a list of numbers
  left=$(all_gone $helpers) || fail "$name left processes behind:$left"
}

# --- A tv refused beside a running one, ended by SIGTERM; the launcher, by SIGHUP ---------
launch_talvero "$work/held" "$work/running"
start_refused "second tv" "$work/held" "$bin/tv"
kill -TERM "$started"
ends_with "second tv" 0 "Talvero läuft bereits."
start_refused "second launcher" "$work" "$bin/talvero" "$work/held"
kill -HUP "$started"
ends_with "second launcher" 0 "Talvero läuft bereits."
kill -0 "$pid" 2>/dev/null || fail "the running tv ended: $(cat "$work/running")"

# --- A tv killed outright while its refusal shows ------------------------------------------
# Without the launcher tv refuses after it has taken its books' lock.
"$bin/talvero-install" "$work/alone" >/dev/null || fail "talvero-install ended with $?"
start_refused "tv without launcher" "$work/alone" "$bin/tv"
kill -KILL "$started"
wait "$started" 2>/dev/null
check=$("$bin/talvero-check" "$work/alone" 2>&1) || fail "the books are still held after tv was killed: $check"
# shellcheck disable=SC2086  # a list of numbers
left=$(all_gone $helpers) || fail "the killed tv left processes behind:$left"
echo "3 passed, 0 failed"
