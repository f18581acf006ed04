#!/usr/bin/env bash
# Scrolling on a real window: a scroll bar's arrow held down steps at once,
# again after a delay and then at a fixed rate, until it is let go; the
# wheel over a scrolling view moves it three lines a notch; the thumb,
# dragged far out of the window, follows the pointer to the bar's end and
# reports tracking and then its position.
#
# The window (tests/e2e/ScrollProgram.cpp) shows in its title "Scroll
# bar=P view=Y codes=C": the bar at 10,10 17x200 (0 to 100, its arrows 17
# pixels long, its thumb 17 at the top at 0), the view at 50,10 204x154
# with rows 20 pixels high, and the bar's last reports, a letter each (L a
# line down, t tracking, o the position at the release, e the end).
#
# Usage: scroll.sh SCROLLPROGRAM X11PROBE OUTDIR
set -euo pipefail
PROGRAM=$1 PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb

"$PROGRAM" >"$OUT/scroll.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Scroll bar=0 view=0 codes=$')

title() { xdotool getwindowname "$win"; }
# The bar's position in the title.
bar() { title | sed -n 's/^Scroll bar=\([0-9]*\) .*/\1/p'; }
title_matches() { [[ "$(title)" =~ $1 ]]; }

# Held for a second: one step at the press, one after 400 ms and one every
# 50 ms after that make 14; a bar without the delay would make 21, one
# without the repeat 1. A loaded machine fires late timers once, which
# makes fewer.
xdotool mousemove --window "$win" 18 202 mousedown 1
sleep 1
xdotool mouseup 1
wait_until 5 title_matches 'codes=L*e$' || fail "the held arrow made '$(title)'"
held=$(bar)
note "a second on the down arrow: bar=$held"
[ "$held" -ge 8 ] && [ "$held" -le 18 ] || fail "a second on the down arrow moved the bar to $held, not about 14"
sleep 0.5
[ "$(bar)" = "$held" ] || fail "the bar went on after the release: $(title)"

# The wheel: three rows of 20 pixels a notch, back up again.
xdotool mousemove --window "$win" 150 80 click 5
wait_until 5 title_matches ' view=60 ' || fail "a notch of the wheel made '$(title)'"
xdotool click --repeat 2 --delay 50 5
wait_until 5 title_matches ' view=180 ' || fail "two more notches made '$(title)'"
xdotool click 4
wait_until 5 title_matches ' view=120 ' || fail "a notch back made '$(title)'"
note "wheel: 60 pixels a notch"

# The thumb taken and dragged far below and beside the window: the bar
# follows to its end, then reports its position and the end.
xdotool key Home
wait_until 5 title_matches '^Scroll bar=0 ' || fail "Home on the focused bar made '$(title)'"
xdotool mousemove --window "$win" 18 32 mousedown 1
xdotool mousemove --window "$win" 400 300
xdotool mousemove --window "$win" 500 700
wait_until 5 title_matches '^Scroll bar=100 .*t$' || fail "the thumb dragged out of the window made '$(title)'"
xdotool mouseup 1
wait_until 5 title_matches '^Scroll bar=100 .*toe$' || fail "the thumb's release made '$(title)'"
note "thumb: followed the pointer out of the window to the end"

"$PROBE" close "$win"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "closing ended the program with $EXIT_CODE"
echo "PASS: a held arrow repeats, the wheel scrolls a view, the thumb follows the pointer out of the window"
