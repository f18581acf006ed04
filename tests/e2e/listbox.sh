#!/usr/bin/env bash
# A list box on a real window, driven with xdotool: a click selects an
# item, the arrow keys move the selection, Shift+click selects the range
# from the anchor, Ctrl+A selects every item, End scrolls the view to the
# last item, a typed letter jumps to the next item that begins with it,
# and a double click raises OnDblClick.
#
# The window (tests/e2e/ListProgram.cpp) shows in its title "List index=I
# top=T sel=S clicks=C dbl=D": an extended list at 10,10 200x164 (a border
# of 2, items 16 pixels high, ten in view) of 1002 items, the last two
# "Zebra" and "Zulu".
#
# Usage: listbox.sh LISTPROGRAM X11PROBE OUTDIR
set -euo pipefail
PROGRAM=$1 PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb

"$PROGRAM" >"$OUT/listbox.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^List index=-1 top=0 sel=0 clicks=0 dbl=0$')

title() { xdotool getwindowname "$win"; }
title_matches() { [[ "$(title)" =~ $1 ]]; }
# The middle of the row'th item in view, in the window's coordinates.
row_y() { echo $((10 + 2 + $1 * 16 + 8)); }

xdotool mousemove --window "$win" 60 "$(row_y 2)" click 1
wait_until 5 title_matches '^List index=2 top=0 sel=1 clicks=1 ' || fail "a click made '$(title)'"
xdotool key Down Down Down
wait_until 5 title_matches '^List index=5 top=0 sel=1 clicks=4 ' || fail "three Downs made '$(title)'"
xdotool keydown shift mousemove --window "$win" 60 "$(row_y 8)" click 1 keyup shift
wait_until 5 title_matches '^List index=8 top=0 sel=4 ' || fail "Shift+click made '$(title)'"
note "click, keys and Shift+click: $(title)"
xdotool key ctrl+a
wait_until 5 title_matches ' sel=1002 ' || fail "Ctrl+A made '$(title)'"
xdotool key End
wait_until 5 title_matches '^List index=1001 top=992 sel=1 ' || fail "End made '$(title)'"
xdotool key z
wait_until 5 title_matches '^List index=1000 top=992 sel=1 ' || fail "a typed z made '$(title)'"
note "Ctrl+A, End and the type-ahead: $(title)"
xdotool mousemove --window "$win" 60 "$(row_y 0)" click --repeat 2 --delay 80 1
wait_until 5 title_matches '^List index=992 .* dbl=1$' || fail "a double click made '$(title)'"

"$PROBE" close "$win"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "closing ended the program with $EXIT_CODE"
echo "PASS: a list box on a real window selects by clicks and keys, scrolls to its end, types ahead and double-clicks"
