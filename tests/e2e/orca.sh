#!/usr/bin/env bash
# Orca, the screen reader, reads the test program: run with speech and
# braille off and its debug log on (what it would speak is logged), on a
# session bus of the run's own, it speaks the focused button's name and
# role when it starts, the next button's after a Tab, and the edit's
# label, role and contents after another. Orca is started once and ended
# by its process id, never with --replace.
#
# Usage: orca.sh ACCESSIBLEWIN OUTDIR
set -euo pipefail
PROGRAM=$1 OUT=$2
mkdir -p "$OUT"
if [ -z "${A11Y_OWN_SESSION:-}" ]; then
  mkdir -p "$OUT/runtime"
  chmod 700 "$OUT/runtime"
  A11Y_OWN_SESSION=1 XDG_RUNTIME_DIR="$OUT/runtime" exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
command -v orca >/dev/null || fail "orca is missing (scripts/deps.sh test)"
unset NO_AT_BRIDGE

start_xvfb

"$PROGRAM" >"$OUT/program.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Accessible$')

# Orca is ready once it listens for focus changes: the registry announces
# each listener on the accessibility bus, where a monitor sees it.
bus=$(dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus \
  org.a11y.Bus.GetAddress | tr -d ' ')
dbus-monitor --address "$bus" "type='signal',member='EventListenerRegistered'" \
  >"$OUT/listeners.log" 2>&1 &
E2E_PIDS+=("$!")
sleep 0.3
rm -rf "$OUT/prefs" "$OUT/orca.log"
mkdir -p "$OUT/prefs"
orca -d speech -d braille -u "$OUT/prefs" --debug-file "$OUT/orca.log" >"$OUT/orca.out" 2>&1 &
orca=$!
E2E_PIDS+=("$orca")
wait_until 30 grep -qiE 'state-?changed:focused' "$OUT/listeners.log" ||
  fail "Orca does not listen for focus changes (see $OUT/orca.out)"
sleep 2
xdotool key --window "$win" Tab
sleep 2
xdotool key --window "$win" Tab
sleep 2
# Orca writes its log out in blocks; all of it is there once it has ended.
kill "$orca"
wait_exit "$orca" 10

# said TEXT: Orca's log has TEXT as one utterance.
said() {
  grep -qF "SPEECH OUTPUT: '$1'" "$OUT/orca.log" || fail "Orca did not say '$1' (see $OUT/orca.log)"
  note "Orca said '$1'"
}
said "Press push button."
said "Other push button."
said "Name: entry Ada selected."

kill "$pid"
wait_exit "$pid" 5
((EXIT_CODE == 0)) || fail "the test program ended with $EXIT_CODE"
note "passed"
