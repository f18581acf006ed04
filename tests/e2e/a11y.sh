#!/usr/bin/env bash
# The programs as a screen reader sees them, over AT-SPI on a private
# session bus (the script runs itself under dbus-run-session): pyatspi (a11y.py) finds
# the application on the desktop, reads its tree, states and extents, hit
# tests, follows a resize, clicks, moves the focus and edits text. Before
# any client listens, a resize sends no event to the accessibility bus
# (counted with dbus-monitor).
#
# Usage: a11y.sh ALIGNDEMO ACCESSIBLEWIN OUTDIR
set -euo pipefail
DEMO=$1 PROGRAM=$2 OUT=$3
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
PY="$(dirname "$0")/a11y.py"

command -v dbus-monitor >/dev/null || fail "dbus-monitor is missing (scripts/deps.sh test)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is missing (scripts/deps.sh test)"
unset NO_AT_BRIDGE

start_xvfb

# origin WINDOW: "X Y" of the client area's top-left on the screen.
origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
                           END {print x, y}'
}

# --- The demo: tree, extents, hit testing, a resize ------------------------
"$DEMO" >"$OUT/demo.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Panel:')
read -r w0 h0 < <(client_size "$win")
read -r ox oy < <(origin "$win")
note "demo window $win ${w0}x$h0 at $ox,$oy"

# With no client listening, a resize sends no event: the monitor sees the
# accessibility bus's signals from the moment the demo is up.
bus=$(dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus \
  org.a11y.Bus.GetAddress | tr -d ' ')
[ -n "$bus" ] || fail "no accessibility bus"
dbus-monitor --address "$bus" "type='signal',interface='org.a11y.atspi.Event.Object'" \
  "type='signal',interface='org.a11y.atspi.Event.Window'" \
  "type='signal',interface='org.a11y.atspi.Event.Focus'" \
  "type='method_call',interface='org.a11y.atspi.Accessible'" >"$OUT/monitor.log" 2>&1 &
E2E_PIDS+=("$!")
sleep 0.5
xdotool windowsize "$win" 500 350
wait_until 5 size_is "$win" 500 350 || fail "the demo did not take 500x350"
xdotool windowsize "$win" "$w0" "$h0"
wait_until 5 size_is "$win" "$w0" "$h0" || fail "the demo did not go back to ${w0}x$h0"
sleep 0.5
# The registry's own signals (its desktop's children) are not the program's.
registry=$(dbus-send --bus="$bus" --dest=org.freedesktop.DBus --print-reply=literal \
  /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner string:org.a11y.atspi.Registry | tr -d ' ')
events=$(grep '^signal.*interface=org.a11y.atspi.Event' "$OUT/monitor.log" |
  grep -vc "sender=$registry " || true)
((events == 0)) || fail "$events events went to the bus while nobody listened"
note "two resizes with no listener: no event on the accessibility bus"

/usr/bin/python3 "$PY" demo "$win" "$ox" "$oy" "$w0" "$h0"
# The monitor saw the events once pyatspi listened: it does count them.
events=$(grep -c 'member=BoundsChanged' "$OUT/monitor.log" || true)
((events > 0)) || fail "the monitor saw no bounds events while pyatspi listened"
# pyatspi asked the demo hundreds of questions, over the demo's own
# connection (GetApplicationBusAddress): none went through the bus.
calls=$(grep '^method call.*interface=org.a11y.atspi.Accessible; member=Get' "$OUT/monitor.log" |
  grep -v 'destination=org.a11y.atspi.Registry ' | grep -vc "destination=$registry " || true)
((calls == 0)) || fail "$calls questions to the demo went through the bus"
note "pyatspi asked the demo over the demo's own connection"
kill "$pid"
wait_exit "$pid" 5

# With NO_AT_BRIDGE=1 the demo keeps off the desktop.
NO_AT_BRIDGE=1 "$DEMO" >"$OUT/demo-off.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_window "$pid" '^Panel:' >/dev/null
/usr/bin/python3 "$PY" absent aligndemo 1
kill "$pid"
wait_exit "$pid" 5
note "with NO_AT_BRIDGE=1 the desktop does not list the demo"

# --- The test program: relations, actions, focus, text ---------------------
"$PROGRAM" >"$OUT/program.log" 2>"$OUT/program.err" &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Accessible$')
# Another window to give the focus to, so that the program's window is
# deactivated and activated again.
NO_AT_BRIDGE=1 "$DEMO" >"$OUT/other.log" 2>&1 &
other=$!
E2E_PIDS+=("$other")
otherwin=$(wait_window "$other" '^Panel:')
xdotool windowfocus --sync "$win"
/usr/bin/python3 "$PY" program "$win" "$OUT/program.log" "$otherwin"
kill "$pid"
wait_exit "$pid" 5
((EXIT_CODE == 0)) || fail "the test program ended with $EXIT_CODE"
note "passed"
