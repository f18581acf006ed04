#!/usr/bin/env bash
# The program never waits on accessibility, on a private session bus
# (the script runs itself under dbus-run-session):
#   - an accessibility bus (org.a11y.Bus) whose owner never answers: the
#     window shows within 2 s and the program answers a resize, also after
#     the bridge's call has run out of time; and once the real bus comes,
#     the program joins it by itself and the desktop lists it within 2 s;
#   - its registry killed: the program answers as before, and the registry
#     that takes its place lists the program again within 2 s.
#
# Usage: a11y-robust.sh ALIGNDEMO OUTDIR
set -euo pipefail
DEMO=$1 OUT=$2
mkdir -p "$OUT"
# A session bus of the run's own, and a runtime folder of its own for the
# accessibility bus's socket, which would otherwise be one path for every
# run at once.
if [ -z "${A11Y_OWN_SESSION:-}" ]; then
  mkdir -p "$OUT/runtime"
  chmod 700 "$OUT/runtime"
  A11Y_OWN_SESSION=1 XDG_RUNTIME_DIR="$OUT/runtime" exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3

$PY -c 'import pyatspi, dbus' 2>/dev/null || fail "pyatspi or python3-dbus is missing (scripts/deps.sh test)"
unset NO_AT_BRIDGE

start_xvfb

# start_demo NAME [ENV...]: starts the demo and waits for its window, which
# must show within 2 s of the start; sets PID and WIN.
start_demo() {
  local name=$1 start
  shift
  start=$(now_ms)
  env "$@" "$DEMO" >"$OUT/$name.log" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
  wait_until 2 window_of "$PID" '^Panel:' || fail "$name: no window within 2 s"
  WIN=$(window_of "$PID" '^Panel:')
  note "$name: window after $(($(now_ms) - start)) ms"
}

# responsive W H: the demo takes a new size and shows it in its title
# within a second.
responsive() {
  xdotool windowsize "$WIN" "$1" "$2"
  wait_until 1 bash -c "xdotool getwindowname $WIN | grep -q '^Panel:(Width=$1 ; Height=$2) '" ||
    fail "the demo did not answer a resize to $1x$2"
}

# listed SECONDS: pyatspi finds aligndemo on the desktop within SECONDS.
listed() {
  $PY - "$1" <<'PYEOF' || fail "the desktop does not list aligndemo within $1 s"
import sys, time, pyatspi
end = time.monotonic() + float(sys.argv[1])
while time.monotonic() < end:
    desktop = pyatspi.Registry.getDesktop(0)
    if any(desktop.getChildAtIndex(i) is not None and desktop.getChildAtIndex(i).name == "aligndemo"
           for i in range(desktop.childCount)):
        sys.exit(0)
    time.sleep(0.05)
sys.exit(1)
PYEOF
}

stop_demo() {
  kill "$PID"
  wait_exit "$PID" 2
  ((EXIT_CODE == 0)) || fail "the demo ended with $EXIT_CODE on SIGTERM"
}

# --- An accessibility bus whose owner never answers ---------------------------
$PY - <<'PYEOF' >"$OUT/mute-a11y.log" 2>&1 &
import dbus, time
bus = dbus.SessionBus()
if bus.request_name("org.a11y.Bus", dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != 1:
    raise SystemExit("org.a11y.Bus has an owner already")
print("owned", flush=True)
while True:
    time.sleep(60)  # no main loop: every call stays unanswered
PYEOF
mute=$!
E2E_PIDS+=("$mute")
wait_until 5 grep -q owned "$OUT/mute-a11y.log" || fail "the mute accessibility bus did not start"
start_demo mute-a11y
responsive 500 350
sleep 6
responsive 520 360
note "an accessibility bus that never answers keeps nothing waiting"

# The real one comes, with a registry of the test's own: the program
# joins them by itself.
kill "$mute"
wait "$mute" 2>/dev/null || true
/usr/libexec/at-spi2-registryd >"$OUT/registry.log" 2>&1 &
registry=$!
E2E_PIDS+=("$registry")
listed 2
note "the accessibility bus that came later was joined"

# --- The registry killed -----------------------------------------------------
kill "$registry"
wait "$registry" 2>/dev/null || true
responsive 540 370
sleep 0.5
responsive 560 380
# The next client's call starts another registry (the bus does), which the
# program joins.
listed 2
note "after the registry was killed the program answers and its successor lists it"
stop_demo
note "passed"
