#!/usr/bin/env bash
# The test program on Wayland (weston inside a virtual X server), read and
# worked by pyatspi on a session bus of the run's own. There the backend's
# wait does not watch the bridge's connections, and the bridge's thread
# wakes the loop for every request: the desktop lists the program, the
# button's action clicks it once, grabFocus gives a focused event within
# 200 ms and EditableText changes the edit.
#
# Usage: a11y-wayland.sh ACCESSIBLEWIN OUTDIR
set -euo pipefail
PROGRAM=$1 OUT=$2
mkdir -p "$OUT"
if [ -z "${A11Y_OWN_SESSION:-}" ]; then
  mkdir -p "$OUT/runtime"
  chmod 700 "$OUT/runtime"
  A11Y_OWN_SESSION=1 XDG_RUNTIME_DIR="$OUT/runtime" exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is missing (scripts/deps.sh test)"
unset NO_AT_BRIDGE

# The accessibility bus is asked for before the compositor's runtime folder
# replaces this run's: its socket stays where the session put it.
dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus \
  org.a11y.Bus.GetAddress >/dev/null
use_wayland_runtime
start_xvfb
start_weston wl-seat

env -u DISPLAY WAYLAND_DISPLAY=wl-seat "$PROGRAM" >"$OUT/program.log" 2>"$OUT/program.err" &
pid=$!
E2E_PIDS+=("$pid")
/usr/bin/python3 "$(dirname "$0")/a11y.py" wayland "$OUT/program.log"
running "$pid" || fail "the test program ended (see $OUT/program.err)"
kill "$pid"
wait_exit "$pid" 5
((EXIT_CODE == 0)) || fail "the test program ended with $EXIT_CODE"
note "passed"
