#!/usr/bin/env bash
# The real program under a storm of resizes, without a window manager:
# x11probe resizes its window as fast as the X server takes it for SECONDS
# (over a million times a minute), then once to a size no step of the
# storm had. The window must answer that size (its title) within 100 ms of
# the storm's end, its memory must stay flat all through the storm, and its
# pixels must then equal those of a program started afresh and resized
# once to the same size.
#
# Usage: storm.sh SECONDS ALIGNDEMO X11PROBE OUTDIR
set -euo pipefail
SECONDS_OF_STORM=$1 DEMO=$2 PROBE=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb

W=523 H=377
FINAL_TITLE="Panel:(Width=$W ; Height=$H) "

# start_demo LOG: starts the program and sets PID and WIN.
start_demo() {
  "$DEMO" >"$1" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
  WIN=$(wait_window "$PID" '^Panel:')
}

# shot_when_painted FILE: the window's client area once the frame of the
# final size shows (its bottom-right corner is the panel's grey edge).
shot_when_painted() {
  wait_until 5 pixel_is "$WIN" $((W - 1)) $((H - 1)) 808080 ||
    fail "no frame of ${W}x$H shows (corner $("$PROBE" pixels "$WIN" $((W - 1)) $((H - 1))))"
  "$PROBE" shot "$WIN" "$1" || fail "cannot read the window's pixels"
}

start_demo "$OUT/storm-demo.log"
"$PROBE" storm "$WIN" "$SECONDS_OF_STORM" "$PID" "$W" "$H" "$FINAL_TITLE" >"$OUT/storm.txt" ||
  fail "the storm got no answer (see $OUT/storm.txt)"
read -r _ resizes < <(grep '^resizes ' "$OUT/storm.txt")
read -r _ answer < <(grep '^answer_ms ' "$OUT/storm.txt")
note "$resizes resizes in $SECONDS_OF_STORM s; the final size was answered after $answer ms"
awk -v a="$answer" 'BEGIN { exit !(a <= 100) }' ||
  fail "the final size was answered $answer ms after the storm, not within 100 ms"

# Memory: the samples from the storm's second second on (by then every
# size of the storm has been seen) stay within 8 MiB of the first of them.
# The largest frame of the storm (798 by 598 pixels, 1.9 MB) exists at most
# three times at once (the form's frame, SDL's window surface, the image
# shared with the server), and the allocator keeps some slack; a program
# that fell behind grew by about 16 MB a second.
read -r base high < <(awk '$1 == "rss_kib" && $2 >= 2 {
    if (base == "") base = $3
    if ($3 > high) high = $3
  } END { print base, high }' "$OUT/storm.txt")
[ -n "$base" ] || fail "no memory samples from the storm (see $OUT/storm.txt)"
note "resident memory: $base KiB at 2 s, at most $high KiB after"
((high - base <= 8192)) || fail "memory grew by $((high - base)) KiB during the storm"

size_is "$WIN" "$W" "$H" || fail "after the storm the client area is $(client_size "$WIN")"
shot_when_painted "$OUT/after-storm.png"
"$PROBE" close "$WIN"
wait_exit "$PID" 10
[ "$EXIT_CODE" = 0 ] || fail "closing the window after the storm ended the program with $EXIT_CODE"

# A fresh start, resized once to the same size, is the reference.
start_demo "$OUT/fresh-demo.log"
xdotool windowsize "$WIN" "$W" "$H"
wait_until 5 title_is "$WIN" "$FINAL_TITLE" ||
  fail "the fresh window's title is '$(xdotool getwindowname "$WIN")'"
shot_when_painted "$OUT/fresh.png"
cmp -s "$OUT/after-storm.png" "$OUT/fresh.png" ||
  fail "the window after the storm differs from a fresh one ($OUT/after-storm.png, $OUT/fresh.png)"
note "the window after the storm equals a fresh one at ${W}x$H"

echo "PASS: $SECONDS_OF_STORM s storm of resizes on Xvfb"
