#!/usr/bin/env bash
# A frame the SDL backend cannot show is reported, never a silent stale
# picture. On an X server of 8-bit depth SDL can make no window surface:
# the fault must reach the application's handler (tests/e2e/FaultProgram
# writes it out and ends). On a 24-bit server the same program reports
# nothing and runs until it is closed.
#
# Usage: present-fault.sh FAULTPROGRAM X11PROBE OUTDIR
set -euo pipefail
PROGRAM=$1 PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

# Each server of this run in a directory of its own, as start_xvfb keeps
# its files in OUT.
ROOT=$OUT
OUT=$ROOT/depth8
mkdir -p "$OUT"
start_xvfb 8
"$PROGRAM" >"$OUT/fault.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_exit "$pid" 20
[ "$EXIT_CODE" = 0 ] || fail "on an 8-bit display the program ended with $EXIT_CODE (see $OUT/fault.log)"
grep -q "^reported: Cannot get the window's surface: " "$OUT/fault.log" ||
  fail "on an 8-bit display no fault of the window's surface was reported (see $OUT/fault.log)"
note "8-bit display: $(grep -m 1 '^reported: ' "$OUT/fault.log")"
e2e_cleanup
E2E_PIDS=()

OUT=$ROOT/depth24
mkdir -p "$OUT"
start_xvfb 24
"$PROGRAM" >"$OUT/fault.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Fault$')
wait_until 5 pixel_is "$win" 10 10 000000 || fail "the window shows no frame"
"$PROBE" close "$win"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "closing the window ended the program with $EXIT_CODE"
! grep -q '^reported: ' "$OUT/fault.log" || fail "a 24-bit display reported a fault: $(cat "$OUT/fault.log")"
note "24-bit display: shown and closed, nothing reported"

echo "PASS: a window surface that cannot be made is reported"
