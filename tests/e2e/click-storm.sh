#!/usr/bin/env bash
# The real program under a storm of clicks, without a window manager:
# x11probe clicks the first button 100,000 times as fast as the X server
# takes it (XTEST, as from a mouse), then resizes the window once. Input
# the program cannot keep up with is dropped, oldest first and a whole
# click at a time, so the resize must be answered (the window's title)
# within a second, resident memory must stay within 8 MiB of what it was
# before the storm, and afterwards a click must click as ever. Once on the
# panel, where a click costs the program little, and once on the button,
# which repaints at every press and release.
#
# Usage: click-storm.sh ALIGNDEMO X11PROBE OUTDIR
set -euo pipefail
DEMO=$1 PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb

CLICKS=100000 W=523 H=377
TITLE_RE='^Panel:\(Width=([0-9]+) ; Height=([0-9]+)\) $'

# storm WHAT X Y: a fresh program clicked at X, Y of its window, then resized.
storm() {
  local what=$1 x=$2 y=$3 pid win before answer high
  "$DEMO" >"$OUT/$what.log" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  win=$(wait_window "$pid" "$TITLE_RE")
  before=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  "$PROBE" clickstorm "$win" "$x" "$y" "$CLICKS" "$pid" "$W" "$H" "Panel:(Width=$W ; Height=$H) " \
    >"$OUT/$what.txt" || fail "$what: the resize after the clicks got no answer (see $OUT/$what.txt)"
  read -r _ answer < <(grep '^answer_ms ' "$OUT/$what.txt")
  read -r _ high < <(grep '^hwm_kib ' "$OUT/$what.txt")
  read -r _ sent < <(grep '^send_ms ' "$OUT/$what.txt")
  note "$what: $CLICKS clicks in $sent ms; the resize was answered after $answer ms;" \
    "resident memory $before KiB before, at most $high KiB"
  awk -v a="$answer" 'BEGIN { exit !(a <= 1000) }' ||
    fail "$what: the resize was answered $answer ms after the clicks, not within a second"
  ((high - before <= 8192)) || fail "$what: memory grew by $((high - before)) KiB during the clicks"
  # Nothing stayed pressed: the button, clicked once, puts back the width
  # the window was made with. (At the new size it spans 120 to 240 by 63
  # to 94.)
  xdotool mousemove --window "$win" 180 78 click 1
  wait_until 5 title_is "$win" "Panel:(Width=435 ; Height=$H) " ||
    fail "$what: a click on the button after the storm gives the title '$(xdotool getwindowname "$win")'"
  "$PROBE" close "$win"
  wait_exit "$pid" 10
  [ "$EXIT_CODE" = 0 ] || fail "$what: closing the window ended the program with $EXIT_CODE"
}

storm panel 300 200
storm button 150 62

echo "PASS: storms of $CLICKS clicks on Xvfb"
