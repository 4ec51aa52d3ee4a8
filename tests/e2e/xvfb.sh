# Starts a private Xvfb and exports DISPLAY; sourced by the end-to-end test and the benchmark.
# Exits 77 (skipped) with a message when no X server can start here.
start_xvfb() {
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIPPED: Xvfb is not installed (scripts/install-deps installs it)"
    exit 77
  fi
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$fdfile" ]; then
    echo "SKIPPED: Xvfb could not start here"
    rm -f "$fdfile"
    exit 77
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  export SDL_AUDIODRIVER=dummy
  # The system's display libraries (libdbus, libX11, drivers loaded by SDL) keep allocations
  # until exit; the program's own code is leak-checked by the unit tests.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null || true
}

# Waits until a window named Talvero is mapped; prints its id.
wait_for_window() {
  for _ in $(seq 1000); do
    local id
    id=$(xdotool search --onlyvisible --name '^Talvero$' 2>/dev/null | head -n1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.01
  done
  return 1
}

# int3 of settings record K in a tv.ini.
settings_int3() {
  od -An -t d2 -j $(( $2 * 518 + 4 )) -N 2 "$1" | tr -d ' '
}
