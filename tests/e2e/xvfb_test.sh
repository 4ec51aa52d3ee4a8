#!/usr/bin/env bash
# The Xvfb helpers themselves: clean-up at exit in reverse order however the script ends,
# no server left behind even when its script is killed outright, a stop that never fails,
# and the screen file of --fbdir.
set -u
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAILED: $*"; exit 1; }
command -v Xvfb >/dev/null 2>&1 || { echo "SKIPPED: Xvfb is not installed (scripts/install-deps installs it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A script that starts a server, registers two clean-ups and reports the server's pid and
# screen file, then ends as $1 says.
cat >"$work/user.sh" <<'USER'
set -eu
. "$1"
start_xvfb --fbdir
at_exit 'echo first registered >>"$2"; false'
at_exit 'echo last registered >>"$2"; stop_xvfb; stop_xvfb'
[ -s "$XVFB_SCREEN" ] && screen=kept || screen=none
echo "$XVFB_PID $XVFB_SCREEN $screen" >"$2.started"
case $3 in
  exit) exit 3 ;;
  error) false ;;
  term) kill -TERM $$; sleep 5 ;;
  kill) kill -KILL $$ ;;
esac
USER

gone() { # pid: waits up to 60 s for it to end
  local deadline=$((${EPOCHREALTIME/[!0-9]/} + 60000000))
  while kill -0 "$1" 2>/dev/null; do
    [ "${EPOCHREALTIME/[!0-9]/}" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

cases=("exit 3 yes" "error 1 yes" "term 143 yes" "kill 137 no")
for c in "${cases[@]}"; do
  read -r how code cleaned <<<"$c"
  log="$work/$how.log"
  # (The braces keep bash's "Killed" report out of the test's output.)
  { bash "$work/user.sh" "$here/xvfb.sh" "$log" "$how" >"$work/out" 2>&1; } 2>/dev/null
  got=$?
  [ "$got" = 77 ] && { cat "$work/out"; exit 77; }
  [ "$got" = "$code" ] || fail "$how: exit code $got, expected $code: $(cat "$work/out")"
  read -r pid screen kept <"$log.started" || fail "$how: the server did not start: $(cat "$work/out")"
  [ "$kept" = kept ] || fail "$how: no screen file $screen"
  gone "$pid" || fail "$how: Xvfb $pid still runs"
  if [ "$cleaned" = yes ]; then
    [ "$(cat "$log" 2>/dev/null)" = $'last registered\nfirst registered' ] ||
      fail "$how: the clean-up ran as: $(cat "$log" 2>/dev/null)"
    [ ! -e "$screen" ] || fail "$how: the screen file was left behind"
  else
    rm -rf "$(dirname "$screen")"
  fi
  [ ! -s "$work/out" ] || fail "$how: the helpers printed: $(cat "$work/out")"
done

# The server never resets when its last client leaves: a reset drops what the clients set up
# (here a root window property) and, now and then, a client that connects meanwhile.
passed=${#cases[@]}
if command -v xprop >/dev/null 2>&1; then
  kept=$(bash -c '. "$1"; start_xvfb >/dev/null
    xprop -root -f _TALVERO_TEST 8s -set _TALVERO_TEST kept && sleep 0.2 && xprop -root _TALVERO_TEST' _ "$here/xvfb.sh" 2>&1)
  [ "$kept" = '_TALVERO_TEST(STRING) = "kept"' ] || fail "the server reset when its last client left: $kept"
  passed=$((passed + 1))
else
  echo "(no xprop: the check that the server never resets is left out; scripts/install-deps installs x11-utils)"
fi
echo "$passed passed, 0 failed"
