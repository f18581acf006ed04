#!/usr/bin/env bash
# The real window's pixels after a series of resizes, without a window
# manager: wider, taller, smaller both ways, larger past the room its frame
# had, then to a final size, each step waited for. The program keeps its
# picture across resizes and paints and sends only what a resize exposed or
# changed, so what it shows at the end must equal what a program started
# afresh and resized once to the final size shows. Both the demo (a panel
# that fills the window) and the look window (controls at fixed places on
# the form, where a resize exposes strips of the form alone) are checked.
# The series runs with ALIGN_RESIZE_PROBE set, and the program must then
# have written the time to its present for the final size, which it writes
# nowhere without the variable.
#
# Usage: resize-pixels.sh ALIGNDEMO LOOKPROGRAM X11PROBE OUTDIR
set -euo pipefail
DEMO=$1 LOOK=$2 PROBE=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb

# start PROGRAM TITLE_RE LOG: starts the program and sets PID and WIN.
start() {
  "$1" >"$3" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
  WIN=$(wait_window "$PID" "$2")
}

# resize_to W H: one resize, waited for until the window has the size.
resize_to() {
  xdotool windowsize "$WIN" "$1" "$2"
  wait_until 5 size_is "$WIN" "$1" "$2" || fail "the window did not take ${1}x$2"
}

# shows FILE: the window's client area equals the picture in FILE.
shows() {
  "$PROBE" shot "$WIN" "$OUT/now.png" && cmp -s "$OUT/now.png" "$1"
}

# settled FILE: a shot of the window once two shots a moment apart agree.
settled() {
  local i
  "$PROBE" shot "$WIN" "$1" || fail "cannot read the window's pixels"
  for ((i = 0; i < 50; i++)); do
    sleep 0.1
    shows "$1" && return 0
    cp "$OUT/now.png" "$1"
  done
  fail "the window's pixels do not settle"
}

check() {
  local name=$1 program=$2 title_re=$3 w0 h0
  start "$program" "$title_re" "$OUT/$name-fresh.log"
  read -r w0 h0 < <(client_size "$WIN")
  local final_w=$((w0 + 310)) final_h=$((h0 + 190))
  resize_to "$final_w" "$final_h"
  settled "$OUT/$name-fresh.png"
  "$PROBE" close "$WIN"
  wait_exit "$PID" 10

  ALIGN_RESIZE_PROBE=1 start "$program" "$title_re" "$OUT/$name-steps.log"
  local steps=("$((w0 + 40)) $h0" "$((w0 + 40)) $((h0 + 30))" "$((w0 - 60)) $((h0 - 50))"
    "$((w0 + 300)) $((h0 + 200))" "$final_w $final_h")
  local s
  for s in "${steps[@]}"; do
    # shellcheck disable=SC2086 # two numbers
    resize_to $s
    sleep 0.2
  done
  wait_until 5 shows "$OUT/$name-fresh.png" ||
    fail "$name: after the resizes the window differs from a fresh one at ${final_w}x$final_h" \
      "($OUT/now.png, $OUT/$name-fresh.png)"
  note "$name: after ${#steps[@]} resizes the window equals a fresh one at ${final_w}x$final_h"
  grep -q "^resize_present_us $final_w $final_h [0-9]" "$OUT/$name-steps.log" ||
    fail "$name: ALIGN_RESIZE_PROBE set, but no present time for ${final_w}x$final_h ($OUT/$name-steps.log)"
  ! grep -q "^resize_present_us" "$OUT/$name-fresh.log" ||
    fail "$name: the program wrote present times without ALIGN_RESIZE_PROBE"
  "$PROBE" close "$WIN"
  wait_exit "$PID" 10
  [ "$EXIT_CODE" = 0 ] || fail "$name: closing the window ended the program with $EXIT_CODE"
}

check demo "$DEMO" '^Panel:'
check look "$LOOK" '^Look '
echo "PASS: a resized window shows what a fresh one does"
