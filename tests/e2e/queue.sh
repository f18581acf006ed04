#!/usr/bin/env bash
# Xlib's queue of a program that falls behind a storm of resizes holds one
# size and one expose of the window, not one of each for every resize
# (QueueProgram.cpp).
#
# Usage: queue.sh QUEUEPROGRAM OUTDIR
set -euo pipefail
PROGRAM=$1 OUT=$2
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb
"$PROGRAM" >"$OUT/queue.txt" 2>&1 || fail "Xlib's queue was not bounded: $(cat "$OUT/queue.txt")"
note "$(cat "$OUT/queue.txt")"
echo "PASS: Xlib's queue stays short while the program falls behind"
