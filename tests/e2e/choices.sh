#!/usr/bin/env bash
# The choice controls in a real window: formview show of the preferences
# example on a virtual X server, driven with xdotool as a person would. A
# click on a check box's caption steps its state, Space steps the focused
# box, an accelerator steps another, a press dragged off changes nothing,
# a click checks a radio group's button and the arrow keys move the check
# through the group; each change is read from the window's pixels (the
# box's mark, the well's dot).
#
# Usage: choices.sh FORMVIEW X11PROBE FORM OUTDIR
set -euo pipefail
TOOL=$1 PROBE=$2 FORM=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb
start_openbox

# The panel's re-layout stays off, so that every control stands where the
# stored form puts it whatever client area the window manager's frame
# leaves.
sed 's/AligningActive = True/AligningActive = False/' "$FORM" >"$OUT/preferences.dfm"
"$TOOL" show "$OUT/preferences.dfm" >"$OUT/show.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Preferences$')
note "window $win: '$(xdotool getwindowname "$win")', client area $(client_size "$win")"

# Where the stored form puts the marks: a box is 13 pixels, centred in its
# 17-pixel row, its 9 by 9 inside from 2 pixels in; the check mark covers
# the inside's column 1 at its rows 3 to 5. WrapLines stands at (12, 120),
# HiddenFiles at (12, 144).
WRAP_X=15 WRAP_Y=127 HIDDEN_X=15 HIDDEN_Y=151
# Units at (228, 10) lays its four buttons out in two columns of two rows
# inside its frame, from (232, 25), each 96 by 39; the 12-pixel well is 13
# down, its dot 4 pixels across from 4 pixels in.
INCHES_X=333 INCHES_Y=43 POINTS_X=333 POINTS_Y=82 CM_X=237 CM_Y=82

mark_is() { # NAME X Y RRGGBB
  wait_until 5 pixel_is "$win" "$2" "$3" "$4" ||
    fail "$1: the pixel at $2,$3 is $("$PROBE" pixels "$win" "$2" "$3"), not $4"
}

mark_is "WrapLines checked" $WRAP_X $WRAP_Y 000000
mark_is "HiddenFiles grayed" $HIDDEN_X $HIDDEN_Y 808080
mark_is "Centimetres checked" $CM_X $CM_Y 000000
"$PROBE" shot "$win" "$OUT/choices-start.png"

# A click on the caption: grayed goes to unchecked (AllowGrayed).
xdotool mousemove --window "$win" 80 152 click 1
mark_is "HiddenFiles after a click" $HIDDEN_X $HIDDEN_Y FFFFFF
# Space steps the box the click focused.
xdotool key space
mark_is "HiddenFiles after Space" $HIDDEN_X $HIDDEN_Y 000000
# Alt+W steps WrapLines.
xdotool key alt+w
mark_is "WrapLines after Alt+W" $WRAP_X $WRAP_Y FFFFFF
# A press dragged off the box and released elsewhere changes nothing.
xdotool mousemove --window "$win" 60 128 mousedown 1
# Unchecked, the box shows the face colour inside while pressed, and white
# again once the pointer leaves it.
mark_is "WrapLines pressed" $((WRAP_X + 2)) $((WRAP_Y - 2)) C0C0C0
xdotool mousemove --window "$win" 300 240
mark_is "WrapLines dragged off" $((WRAP_X + 2)) $((WRAP_Y - 2)) FFFFFF
xdotool mouseup 1
sleep 0.3
mark_is "WrapLines after the release outside" $WRAP_X $WRAP_Y FFFFFF
note "the check boxes follow clicks, Space and Alt+W"

# A click checks Inches and clears Centimetres; Down moves on to Points.
xdotool mousemove --window "$win" 360 43 click 1
mark_is "Inches checked" $INCHES_X $INCHES_Y 000000
mark_is "Centimetres cleared" $CM_X $CM_Y FFFFFF
xdotool key Down
mark_is "Points checked" $POINTS_X $POINTS_Y 000000
mark_is "Inches cleared" $INCHES_X $INCHES_Y FFFFFF
"$PROBE" shot "$win" "$OUT/choices-end.png"
note "the radio group follows a click and the arrow keys"

"$PROBE" wmclose "$win"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "closing the window ended formview with $EXIT_CODE"
echo "PASS: the choice controls in a real window"
