# Shared by the end-to-end scripts: a virtual X server of their own, an
# optional window manager, polling with time limits, and clean-up of every
# process the script started, by its process id.
#
# Source it after setting OUT (a directory for logs and screenshots).

set -euo pipefail

E2E_PIDS=()

e2e_cleanup() {
  local i pid
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      # A process that does not end within 5 s of the request is ended
      # outright, so that a hung one cannot hold the test up.
      wait_until 5 ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() {
  echo "-- $*"
}

now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

# wait_until SECONDS COMMAND...: runs COMMAND every 20 ms until it succeeds;
# fails when SECONDS pass first.
wait_until() {
  local limit_ms=$(($1 * 1000)) start
  shift
  start=$(now_ms)
  until "$@" >/dev/null 2>&1; do
    if (($(now_ms) - start > limit_ms)); then
      return 1
    fi
    sleep 0.02
  done
}

for tool in Xvfb xdotool xwininfo xprop xdpyinfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done

# start_xvfb [DEPTH]: an X server of this run's own, 24 bits deep unless
# DEPTH is given, with a screen of XVFB_SCREEN (1280x1024 unless set);
# sets DISPLAY.
start_xvfb() {
  local pid depth=${1:-24}
  # The server picks a free display number itself and writes it to the file
  # once it listens, so two runs starting at the same moment cannot end up
  # on one server, as choosing a number here and checking it could. It
  # does not reset when its last client leaves: a server that resets
  # refuses connections for a moment, and a client that comes just after
  # the readiness check below (a window manager, the program) would find
  # no display.
  : >"$OUT/display"
  Xvfb -displayfd 3 -noreset -screen 0 "${XVFB_SCREEN:-1280x1024}x$depth" -nolisten tcp 3>"$OUT/display" \
    >"$OUT/xvfb.log" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  wait_until 10 test -s "$OUT/display" || fail "Xvfb did not start (see $OUT/xvfb.log)"
  export DISPLAY=":$(head -n 1 "$OUT/display")"
  wait_until 10 xdpyinfo || fail "Xvfb on $DISPLAY does not answer"
  note "Xvfb on $DISPLAY (pid $pid)"
}

# use_wayland_runtime: the compositors' sockets live in a runtime directory
# of this run's own, short enough for a socket's path, removed at the end;
# sets XDG_RUNTIME_DIR.
use_wayland_runtime() {
  WAYLAND_RUNTIME=$(mktemp -d)
  chmod 700 "$WAYLAND_RUNTIME"
  export XDG_RUNTIME_DIR=$WAYLAND_RUNTIME
  trap 'e2e_cleanup; rm -rf "$WAYLAND_RUNTIME"' EXIT
}

# start_weston SOCKET: weston's X11 backend on this run's X server (after
# start_xvfb and use_wayland_runtime), which offers an input seat, on the
# Wayland display SOCKET, its log in $OUT/weston-SOCKET.log. Pixman keeps
# the compositor off the GPU emulation. Sets WESTON_PID and OUTPUT, the X
# window of its output (1024x768), which weston draws the pointer into.
start_weston() {
  command -v weston >/dev/null || fail "weston is missing (scripts/deps.sh test installs it)"
  local before
  before=$(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null | sort || true)
  weston --backend=x11-backend.so --use-pixman --no-config --socket="$1" --width=1024 \
    --height=768 --idle-time=0 >"$OUT/weston-$1.log" 2>&1 &
  WESTON_PID=$!
  E2E_PIDS+=("$WESTON_PID")
  new_weston_window() {
    comm -13 <(echo "$before") \
      <(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null | sort) | head -n 1 | grep .
  }
  wait_until 10 new_weston_window || fail "weston's output did not appear (see $OUT/weston-$1.log)"
  wait_until 10 test -S "$XDG_RUNTIME_DIR/$1" || fail "weston offers no socket $1"
  OUTPUT=$(new_weston_window)
  note "weston on Wayland display $1 (pid $WESTON_PID), its output is X window $OUTPUT"
}

wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"
}

# start_openbox: the window manager, with a home of its own so that no
# user's settings are read or written.
start_openbox() {
  command -v openbox >/dev/null || fail "openbox is missing (scripts/deps.sh test installs it)"
  mkdir -p "$OUT/home"
  HOME="$OUT/home" openbox --sm-disable >"$OUT/openbox.log" 2>&1 &
  E2E_PIDS+=("$!")
  wait_until 10 wm_running || fail "openbox did not start"
  # It names itself on the root before it takes requests; a program
  # started in between would wait for a frame that nobody names.
  if [ -n "${PROBE:-}" ]; then
    wait_until 10 "$PROBE" frameready || fail "openbox does not answer frame requests"
  fi
  note "openbox running (pid $!)"
}

# window_of PID PATTERN: the id of a visible window of the process whose
# title matches PATTERN (extended regular expression), if there is one.
window_of() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    if xdotool getwindowname "$w" 2>/dev/null | grep -Eq "$2"; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# wait_window PID PATTERN: waits for window_of and prints the id.
wait_window() {
  wait_until 10 window_of "$1" "$2" || fail "no window matching '$2' of process $1"
  window_of "$1" "$2"
}

# client_size WINDOW: "W H" of the window's client area.
client_size() {
  xwininfo -id "$1" | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w, h}'
}

# frame_extents WINDOW: "LEFT RIGHT TOP BOTTOM" the window manager draws, or
# zeros without one.
frame_extents() {
  local v
  v=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
  echo "${v:-0 0 0 0}"
}

# running PID: the process has not ended (a child that ended but was not
# waited for yet counts as ended).
running() {
  [ -e "/proc/$1/stat" ] && ! awk '{exit $3 == "Z" ? 0 : 1}' "/proc/$1/stat" 2>/dev/null
}

ended() {
  ! running "$1"
}

# wait_exit PID SECONDS: waits for the process to end and sets EXIT_CODE
# to its exit code; fails when it is still running after SECONDS. (Not in a
# command substitution: only this shell can collect its child.)
wait_exit() {
  wait_until "$2" ended "$1" || fail "process $1 did not end"
  EXIT_CODE=0
  wait "$1" || EXIT_CODE=$?
}

# The checks below read pixels with the x11probe helper, at $PROBE.

title_is() {
  [ "$(xdotool getwindowname "$1")" = "$2" ]
}

pixel_is() {
  [ "$("$PROBE" pixels "$1" "$2" "$3")" = "$4" ]
}

size_is() {
  [ "$(client_size "$1")" = "$2 $3" ]
}

# probe WINDOW WHAT X Y RRGGBB [X Y RRGGBB]...: each point has its colour;
# WHAT names the control in the failure.
probe() {
  local win=$1 what=$2
  shift 2
  local points=() want=() got i=0
  while (($#)); do
    points+=("$1" "$2")
    want+=("$3")
    shift 3
  done
  mapfile -t got < <("$PROBE" pixels "$win" "${points[@]}")
  for ((i = 0; i < ${#want[@]}; i++)); do
    [ "${got[i]:-none}" = "${want[i]}" ] ||
      fail "$what: pixel (${points[2 * i]}, ${points[2 * i + 1]}) is ${got[i]:-none}, not ${want[i]}"
  done
}

