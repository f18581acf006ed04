#!/usr/bin/env bash
# The mouse and keyboard on a real window: a double click raises
# OnDblClick (after the first click's OnClick); the pointer over a control
# whose Cursor is crHandPoint is the hand; a drag shows its cursor over a
# control that accepts it, the "no" sign elsewhere, and drops; Alt with a
# button's marked letter, or the letter alone, clicks it.
#
# The window (tests/e2e/InputProgram.cpp) shows its counts in the title
# ("Input clicks=N dbl=M drops=D go=G work=W"): a panel at 10,10 150x60 that
# counts its clicks and double clicks; a panel at 200,10 100x60 with the
# hand cursor, dragged automatically with the cross as its drag cursor; a
# panel at 200,100 100x60 that accepts drops and counts them; a button
# "&Go" at 10,100; a button "Work" at 100,100 that works for two seconds
# under Screen's hourglass (crHourGlass) without handling messages.
#
# The pointer's shape is read by name (x11probe cursor): the cursor theme
# names each shape it loads, "hand2" the hand, "left_ptr" the arrow,
# "tcross" the cross, "pirate" the shape SDL shows for "no" and "watch"
# the hourglass.
#
# Usage: input.sh INPUTPROGRAM X11PROBE OUTDIR
set -euo pipefail
PROGRAM=$1 PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb

# The theme's hourglass is animated, and an animated cursor reports the
# name of its frame, which has none; with animation off the theme loads the
# shape's first image under the shape's name.
XCURSOR_ANIM=false "$PROGRAM" >"$OUT/input.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Input clicks=0 dbl=0 drops=0 go=0 work=0$')
wait_until 5 pixel_is "$win" 10 10 FFFFFF || fail "the window shows no frame"

cursor_is() {
  [ "$("$PROBE" cursor)" = "$1" ]
}

# The hand over the hand panel, the arrow beside it.
xdotool mousemove --window "$win" 250 40
wait_until 5 cursor_is hand2 || fail "the pointer over the crHandPoint panel is '$("$PROBE" cursor)', not the hand"
xdotool mousemove --window "$win" 180 90
wait_until 5 cursor_is left_ptr || fail "the pointer over the form is '$("$PROBE" cursor)', not the arrow"
xdotool mousemove --window "$win" 250 40
wait_until 5 cursor_is hand2 || fail "the pointer did not come back to the hand"
note "cursor: hand2 over the hand panel, left_ptr over the form"

# A double click: one click, then the double click.
xdotool mousemove --window "$win" 50 40 click --repeat 2 --delay 80 1
wait_until 5 title_is "$win" "Input clicks=1 dbl=1 drops=0 go=0 work=0" ||
  fail "a double click made '$(xdotool getwindowname "$win")'"
# Two clicks far apart in time are two clicks (SDL's double-click time is
# half a second at most).
sleep 1
xdotool click 1
sleep 1
xdotool click 1
wait_until 5 title_is "$win" "Input clicks=3 dbl=1 drops=0 go=0 work=0" ||
  fail "two slow clicks made '$(xdotool getwindowname "$win")'"

# A drag from the hand panel: the "no" sign over itself (it takes no drop),
# the cross over the panel that accepts, a drop there.
xdotool mousemove --window "$win" 250 40 mousedown 1
xdotool mousemove --window "$win" 262 46
wait_until 5 cursor_is pirate || fail "dragging over a refusing control shows '$("$PROBE" cursor)'"
xdotool mousemove --window "$win" 250 130
wait_until 5 cursor_is tcross || fail "dragging over an accepting control shows '$("$PROBE" cursor)'"
xdotool mouseup 1
wait_until 5 title_is "$win" "Input clicks=3 dbl=1 drops=1 go=0 work=0" ||
  fail "the drop made '$(xdotool getwindowname "$win")'"
wait_until 5 cursor_is left_ptr || fail "after the drop the pointer is '$("$PROBE" cursor)'"
note "drag: no sign, cross, drop"

# Alt+G, then G alone (the focus is on a button, which takes no letters).
xdotool windowfocus "$win"
xdotool key alt+g
wait_until 5 title_is "$win" "Input clicks=3 dbl=1 drops=1 go=1 work=0" || fail "Alt+G did not click Go"
xdotool key g
wait_until 5 title_is "$win" "Input clicks=3 dbl=1 drops=1 go=2 work=0" || fail "G did not click Go"
"$PROBE" shot "$win" "$OUT/input.png"

# Long work: the hourglass at once, whatever control the pointer is over,
# and the control's own shape again after it.
xdotool mousemove --window "$win" 137 112 click 1
wait_until 5 cursor_is watch || fail "during long work the pointer is '$("$PROBE" cursor)'"
wait_until 10 title_is "$win" "Input clicks=3 dbl=1 drops=1 go=2 work=1" || fail "the work did not end"
wait_until 5 cursor_is left_ptr || fail "after the work the pointer is '$("$PROBE" cursor)'"
note "Screen.Cursor: the hourglass during the work"

"$PROBE" close "$win"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "closing ended the program with $EXIT_CODE"
echo "PASS: double click, the pointer's shape, a drag and an accelerator on a real window"
