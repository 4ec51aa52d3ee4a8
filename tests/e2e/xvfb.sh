# Helpers for running the programs under a private Xvfb; sourced by the end-to-end tests and
# the benchmark.
#
#   at_exit 'COMMAND'      runs COMMAND when the script ends, also by INT, TERM or HUP; the
#                          last registered runs first, and a failing one stops none of the rest.
#                          The only EXIT trap: register clean-up here, never with `trap ... EXIT`.
#   start_xvfb [--fbdir]   starts Xvfb (1920 x 1080 x 24, no resets) and exports DISPLAY;
#                          at_exit stops it, and it ends by itself when the script is killed
#                          outright (SIGKILL).
#                          --fbdir: Xvfb keeps its screen in the XWD file $XVFB_SCREEN, in a
#                          temporary directory at_exit removes (a SIGKILL leaves it behind).
#                          Exits 77 (skipped) with a message when no X server can start here.
#   stop_xvfb              stops it now; never fails.
#   wait_for_window [S [PID]]
#                          waits up to S seconds (60) of real time for tv's window (class
#                          talvero; its title names the books) to be mapped, or until process
#                          PID has ended; prints its id.
#   wait_for_message [S [PID]]
#                          the same for a message window titled Talvero (one without a class,
#                          unlike tv's own window), mapped; prints its id.
#   launch_talvero DIR OUT [S]
#                          installs DIR with $bin/talvero-install, starts $bin/talvero on it
#                          in the background (its output in OUT, stopped at exit) and waits up
#                          to S seconds (60) for its window; sets pid and window, or fails.
#   window_geometry ID     prints the window's X Y WIDTH HEIGHT on the screen.
#   window_point X Y, click_at X Y
#                          the point of the window $window for the picture's pixel (X, Y),
#                          and a left click there.
#   read_window ID CMD...  runs the screen tool $SCREENGRAB on the window's part of
#                          $XVFB_SCREEN (start_xvfb --fbdir) with the commands CMD...
#   wait_for_exit PID [S]  waits up to S seconds (60) of real time for process PID to end;
#                          fails when it still runs then.
#   wait_for_text ID X Y TEXT [S]
#                          waits up to S seconds (30) until TEXT reads at (X, Y) of the
#                          window's 640 x 480 picture (the fade-in, a screen being drawn).
#   wait_for_pixel ID X Y COLOUR [S]
#                          the same for the colour of the picture's pixel (X, Y); prints the
#                          colour last seen either way.
#   settings_int3 FILE K   int3 of settings record K in a tv.ini.

_at_exit_commands=

at_exit() {
  # One trap string, not a function, so that the commands see the script's own $1, $2, ...
  _at_exit_commands="$1"$'\n'"$_at_exit_commands"
  trap "set +e"$'\n'"$_at_exit_commands" EXIT
  # Without these a signal would end the script without its EXIT trap.
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# Real time in microseconds, in any locale's decimal separator.
_now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

start_xvfb() {
  local keep_screen=no
  if [ "${1:-}" = --fbdir ]; then
    keep_screen=yes
  elif [ $# -gt 0 ]; then
    echo "start_xvfb: unknown option $1" >&2
    exit 1
  fi
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIPPED: Xvfb is not installed (scripts/install-deps installs it)"
    exit 77
  fi
  if ! command -v setpriv >/dev/null 2>&1; then
    echo "SKIPPED: setpriv (util-linux) is not installed"
    exit 77
  fi
  # -noreset: by default the server resets whenever its last client leaves (each xdotool
  # call, say), and a client that connects meanwhile fails now and then ("No available video
  # device"); a reset also forgets the keyboard layout and locks.
  local args=(-displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset)
  if [ "$keep_screen" = yes ]; then
    XVFB_FBDIR=$(mktemp -d)
    at_exit 'rm -rf "$XVFB_FBDIR"'
    args+=(-fbdir "$XVFB_FBDIR")
    export XVFB_SCREEN="$XVFB_FBDIR/Xvfb_screen0"
  fi
  local fdfile
  fdfile=$(mktemp)
  at_exit stop_xvfb
  # The parent-death signal ends the server with this shell even when no trap can run.
  setpriv --pdeathsig TERM Xvfb "${args[@]}" 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  local deadline=$(($(_now_us) + 30000000))
  while [ ! -s "$fdfile" ] && kill -0 "$XVFB_PID" 2>/dev/null && [ "$(_now_us)" -lt "$deadline" ]; do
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
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
  return 0
}

wait_for_window() {
  local deadline=$(($(_now_us) + ${1:-60} * 1000000)) pid=${2:-} id
  while :; do
    id=$(xdotool search --onlyvisible --class '^talvero$' 2>/dev/null | head -n1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    [ "$(_now_us)" -lt "$deadline" ] || return 1
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.01
  done
}

wait_for_message() {
  local deadline=$(($(_now_us) + ${1:-60} * 1000000)) pid=${2:-} id
  # xdotool cannot match the message window's UTF-8 name; xwininfo lists it.
  while :; do
    id=$(xwininfo -root -children 2>/dev/null | awk '$2 == "\"Talvero\":" && $3 == "()" {print $1; exit}')
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return 0
    fi
    [ "$(_now_us)" -lt "$deadline" ] || return 1
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
}

launch_talvero() {
  local dir=$1 out=$2 seconds=${3:-60}
  "$bin/talvero-install" "$dir" >/dev/null || { echo "FAILED: talvero-install ended with $?"; exit 1; }
  "$bin/talvero" "$dir" >"$out" 2>&1 &
  pid=$!
  at_exit 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null'
  window=$(wait_for_window "$seconds" "$pid") ||
    { echo "FAILED: no window appeared; talvero said: $(cat "$out")"; exit 1; }
}

window_geometry() {
  xdotool getwindowgeometry --shell "$1" |
    awk -F= '{v[$1] = $2} END {if (v["WIDTH"] == "") exit 1; print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]}'
}
# The point of the window $window for the picture's pixel (X, Y), laid out as the window
# backend does: the largest integer scale that fits, centred.
window_point() {
  local width height scale
  read -r _ _ width height < <(window_geometry "$window")
  scale=$((width / 640 < height / 480 ? width / 640 : height / 480))
  [ "$scale" -ge 1 ] || scale=1
  echo $(((width - 640 * scale) / 2 + $1 * scale)) $(((height - 480 * scale) / 2 + $2 * scale))
}
# Press and release the left button there.
click_at() {
  # shellcheck disable=SC2046  # two numbers
  xdotool mousemove --window "$window" $(window_point "$1" "$2") click 1
}

read_window() {
  local id=$1 geometry
  shift
  geometry=$(window_geometry "$id") || return 1
  # shellcheck disable=SC2086  # four numbers
  "${SCREENGRAB:?set SCREENGRAB to the screengrab tool}" "${XVFB_SCREEN:?start_xvfb --fbdir first}" \
    $geometry "$@"
}

wait_for_exit() {
  local deadline=$(($(_now_us) + ${2:-60} * 1000000))
  while kill -0 "$1" 2>/dev/null; do
    [ "$(_now_us)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

wait_for_text() {
  local id=$1 x=$2 y=$3 text=$4
  local deadline=$(($(_now_us) + ${5:-30} * 1000000)) cells
  # Said here: in the loop below a missing one would only look like text not yet drawn.
  : "${SCREENGRAB:?set SCREENGRAB to the screengrab tool}" "${XVFB_SCREEN:?start_xvfb --fbdir first}"
  # The tool speaks UTF-8: count characters, not bytes, whatever the caller's locale.
  cells=$(LC_ALL=C.UTF-8 bash -c 'printf %s "${#1}"' _ "$text")
  while :; do
    [ "$(read_window "$id" text "$x" "$y" "$cells" 2>/dev/null)" = "$text" ] && return 0
    [ "$(_now_us)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

wait_for_pixel() {
  local id=$1 x=$2 y=$3 colour=$4 seen
  local deadline=$(($(_now_us) + ${5:-30} * 1000000))
  while :; do
    seen=$(read_window "$id" pixel "$x" "$y")
    [ "$seen" = "$colour" ] && { echo "$seen"; return 0; }
    [ "$(_now_us)" -lt "$deadline" ] || { echo "$seen"; return 1; }
    sleep 0.1
  done
}

settings_int3() {
  od -An -t d2 -j $(($2 * 518 + 4)) -N 2 "$1" | tr -d ' '
}
