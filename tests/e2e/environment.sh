#!/usr/bin/env bash
# Faults of the environment end the program cleanly: no display (or one
# that does not answer, or takes the connection and never answers), the X
# server going away while the program runs (idle,
# during a resize storm, during clicks, with a modal message box up), the
# terminal hanging up, and a standard error whose reader is gone.
#
# Usage: environment.sh ALIGNDEMO LOOKPROGRAM X11PROBE OUTDIR
set -euo pipefail
DEMO=$1 LOOK=$2 PROBE=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

TITLE_RE='^Panel:\(Width=([0-9]+) ; Height=([0-9]+)\) $'

# only_line FILE PATTERN: apart from the font engine's report, the file holds
# exactly one line, and it matches PATTERN (extended regular expression).
only_line() {
  local lines
  mapfile -t lines < <(grep -v ': font "' "$1" || true)
  ((${#lines[@]} == 1)) || fail "$1 holds ${#lines[@]} lines besides the font report, not one: $(cat "$1")"
  [[ ${lines[0]} =~ $2 ]] || fail "$1: '${lines[0]}' does not match '$2'"
}

# --- No display -------------------------------------------------------------
# Nothing serves: SDL would fall back to a driver that shows nothing, and the
# program would run unseen for ever.
env -u DISPLAY -u WAYLAND_DISPLAY "$DEMO" >"$OUT/nodisplay.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_exit "$pid" 10
[ "$EXIT_CODE" = 1 ] || fail "without a display the program ended with $EXIT_CODE, not 1"
only_line "$OUT/nodisplay.log" '^aligndemo: No display could be opened: DISPLAY and WAYLAND_DISPLAY are unset$'
note "no display: exit code 1, '$(cat "$OUT/nodisplay.log")'"

# A display nobody serves (no server listens on a number this high), and one
# that asks for SDL's invisible driver: each named in the line.
for case in nobody offscreen; do
  if [ "$case" = nobody ]; then
    env -u WAYLAND_DISPLAY DISPLAY=:59999 "$DEMO" >"$OUT/$case.log" 2>&1 &
    want='^aligndemo: No display could be opened: the X display ":59999" does not answer'
  else
    env -u WAYLAND_DISPLAY DISPLAY=:59999 SDL_VIDEODRIVER=offscreen "$DEMO" >"$OUT/$case.log" 2>&1 &
    want='^aligndemo: No display could be opened: SDL_VIDEODRIVER="offscreen" names no display'
  fi
  pid=$!
  E2E_PIDS+=("$pid")
  wait_exit "$pid" 10
  [ "$EXIT_CODE" = 1 ] || fail "$case: the program ended with $EXIT_CODE, not 1"
  only_line "$OUT/$case.log" "$want"
  note "$case: exit code 1, '$(cat "$OUT/$case.log")'"
done

# --- A display that takes the connection and never answers ------------------
# The far end of a forwarded X connection that has gone stale does this.
# x11probe listens as such a server: on a free TCP display for X11 (as an
# X connection forwarded by ssh is reached), on a socket of this run's own
# for Wayland. The program gives up after 5 s (the wait allows 8), with exit
# code 1 and one line naming the display.
"$PROBE" silent tcp >"$OUT/silent-tcp.txt" &
E2E_PIDS+=("$!")
mkdir -p "$OUT/runtime"
chmod 700 "$OUT/runtime"
rm -f "$OUT/runtime/silent"
"$PROBE" silent "$OUT/runtime/silent" >"$OUT/silent-wayland.txt" &
E2E_PIDS+=("$!")
wait_until 5 test -s "$OUT/silent-tcp.txt" || fail "x11probe does not listen on TCP"
wait_until 5 test -s "$OUT/silent-wayland.txt" || fail "x11probe does not listen on $OUT/runtime/silent"
n=$(head -n 1 "$OUT/silent-tcp.txt")
for case in x11 wayland; do
  start=$(now_ms)
  if [ "$case" = x11 ]; then
    env -u WAYLAND_DISPLAY DISPLAY="localhost:$n.0" "$DEMO" >"$OUT/silent-$case.log" 2>&1 &
    want="^aligndemo: No display could be opened: the X display \"localhost:$n.0\" does not answer \(no answer to a connection within 5 s\)$"
  else
    env -u DISPLAY XDG_RUNTIME_DIR="$OUT/runtime" WAYLAND_DISPLAY=silent "$DEMO" \
      >"$OUT/silent-$case.log" 2>&1 &
    want='^aligndemo: No display could be opened: the Wayland display "silent" does not answer$'
  fi
  pid=$!
  E2E_PIDS+=("$pid")
  wait_exit "$pid" 8
  elapsed=$(($(now_ms) - start))
  [ "$EXIT_CODE" = 1 ] || fail "silent $case display: the program ended with $EXIT_CODE, not 1"
  only_line "$OUT/silent-$case.log" "$want"
  note "silent $case display: exit code 1 after $elapsed ms, '$(cat "$OUT/silent-$case.log")'"
done

# --- The X server goes away -------------------------------------------------
# Each state gets a server of its own, which is killed by its process id; the
# program must end within a second (measured; the wait allows 3 s), with
# exit code 1 and one line.
lose_server() {
  local what=$1 xvfb=$2 log=$3 start elapsed
  start=$(now_ms)
  kill "$xvfb"
  wait_exit "$pid" 3
  elapsed=$(($(now_ms) - start))
  [ "$EXIT_CODE" = 1 ] || fail "$what: losing the X server ended the program with $EXIT_CODE, not 1"
  only_line "$log" "^$(basename "$4"): the connection to the X display \"$DISPLAY\" was lost$"
  note "$what: exit code 1 after $elapsed ms, one line"
}

for state in idle storm clicks; do
  start_xvfb
  xvfb=${E2E_PIDS[-1]}
  "$DEMO" >"$OUT/lost-$state.log" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  win=$(wait_window "$pid" "$TITLE_RE")
  case $state in
    storm)
      # Sizes change as fast as xdotool can ask, until the server is gone.
      (while xdotool windowsize "$win" $((300 + RANDOM % 500)) $((200 + RANDOM % 400)) 2>/dev/null; do
        :
      done) &
      E2E_PIDS+=("$!")
      wait_until 5 bash -c "! xdotool getwindowname $win | grep -q 'Width=435 ;'" ||
        fail "storm: the window never changed its size"
      sleep 0.5
      ;;
    clicks)
      # Presses and releases on the button (100,50 100x25) and around it.
      (while xdotool mousemove --window "$win" $((100 + RANDOM % 120)) $((50 + RANDOM % 40)) \
        click 1 2>/dev/null; do
        :
      done) &
      E2E_PIDS+=("$!")
      sleep 1
      ;;
  esac
  lose_server "$state" "$xvfb" "$OUT/lost-$state.log" "$DEMO"
done

# With the application's modal message box up (the look program's Fail
# button raises one).
start_xvfb
xvfb=${E2E_PIDS[-1]}
"$LOOK" >"$OUT/lost-modal.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Look clicks=0$')
xdotool mousemove --window "$win" 137 112 click 1
wait_window "$pid" "^$(basename "$LOOK")\$" >/dev/null
lose_server "modal box" "$xvfb" "$OUT/lost-modal.log" "$LOOK"

# --- Signals and a closed standard error ------------------------------------
start_xvfb

# The terminal that started the program closes: SIGHUP ends it as SIGTERM
# does, with exit code 0; started with SIGHUP ignored (nohup), it goes on.
# (Each start sets SIGHUP's disposition, whatever this script inherited.)
env --default-signal=HUP "$DEMO" >"$OUT/hangup.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_window "$pid" "$TITLE_RE" >/dev/null
kill -HUP "$pid"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "SIGHUP ended the program with $EXIT_CODE, not 0"
note "SIGHUP: exit code 0"

env --ignore-signal=HUP "$DEMO" >"$OUT/nohup.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_window "$pid" "$TITLE_RE" >/dev/null
kill -HUP "$pid"
! wait_until 1 ended "$pid" || fail "SIGHUP ended a program started with SIGHUP ignored"
kill -TERM "$pid"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "nohup, then SIGTERM: exit code $EXIT_CODE"
note "SIGHUP ignored at the start stays ignored"

# Standard error is a pipe whose reader has gone before the program starts,
# and SIGPIPE has its default action: the first report fails, and the
# program goes on. A read-write opening of the pipe lets the write end open
# without a reader; closing it leaves none.
rm -f "$OUT/stderr.fifo"
mkfifo "$OUT/stderr.fifo"
exec 7<>"$OUT/stderr.fifo"
exec 8>"$OUT/stderr.fifo"
exec 7<&-
env --default-signal=PIPE "$DEMO" >/dev/null 2>&8 &
pid=$!
E2E_PIDS+=("$pid")
exec 8>&-
win=$(wait_window "$pid" "$TITLE_RE")
xdotool windowsize "$win" 500 320
wait_until 5 title_is "$win" "Panel:(Width=500 ; Height=320) " ||
  fail "with a closed standard error the window stopped answering"
running "$pid" || fail "a closed standard error ended the program"
kill -TERM "$pid"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "with a closed standard error SIGTERM ended the program with $EXIT_CODE"
note "closed standard error: the program went on, SIGTERM: exit code 0"

echo "PASS: faults of the environment end the program cleanly"
