#!/usr/bin/env bash
# How the controls look on a real window, and how the button and the
# application's message box answer the mouse and the keyboard.
#
# The window (tests/e2e/LookProgram.cpp): a panel with the caption
# "Caption" at 10,10 185x41; a bevel at 210,10 50x50; a label "Label" at
# 10,70; a button "Button" at 10,100 75x25 that counts its clicks in the
# title ("Look clicks=N"); a button "Fail" at 100,100 75x25 whose handler
# raises an exception.
#
# Usage: look.sh LOOKPROGRAM X11PROBE OUTDIR
set -euo pipefail
PROGRAM=$1 PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb

"$PROGRAM" >"$OUT/look.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Look clicks=0$')
wait_until 5 pixel_is "$win" 10 10 FFFFFF || fail "the window shows no frame"
"$PROBE" shot "$win" "$OUT/look-start.png"

# A panel: raised, its caption centred in it.
probe "$win" "panel" 10 10 FFFFFF 100 10 FFFFFF 10 30 FFFFFF \
  194 50 808080 100 50 808080 194 30 808080 9 30 C0C0C0 195 30 C0C0C0
read -r n l t r b < <("$PROBE" dark "$win" 11 11 194 50)
((n > 30)) || fail "panel: its caption shows $n dark pixels"
(((l + r) / 2 >= 100 && (l + r) / 2 <= 104)) || fail "panel: caption centred at x $(((l + r) / 2))"
(((t + b) / 2 >= 28 && (t + b) / 2 <= 33)) || fail "panel: caption centred at y $(((t + b) / 2))"

# A bevel: a lowered box, nothing painted inside.
probe "$win" "bevel" 210 10 808080 235 10 808080 210 35 808080 \
  259 59 FFFFFF 235 59 FFFFFF 259 35 FFFFFF 235 35 C0C0C0

# A label: its text at its place.
read -r n l t r b < <("$PROBE" dark "$win" 0 60 120 95)
((n > 15)) || fail "label: its text shows $n dark pixels"
((l >= 10 && l <= 12 && t >= 70)) || fail "label: text starts at $l,$t"

# A button with its 3D edge, not focused: white and black outside, light
# and grey inside, its caption in the middle.
button_edge() {
  probe "$win" "button at $1,100" "$1" 100 FFFFFF $(($1 + 74)) 124 000000 \
    $(($1 + 1)) 101 DFDFDF $(($1 + 73)) 123 808080
}
# The focused one: a dark outline around the same edge, and the focus
# rectangle's dots two pixels inside the edge (whose three rings end at 3),
# looked for on its left side, where no text is.
focused_button() {
  probe "$win" "focused button at $1,100" "$1" 100 000000 $(($1 + 74)) 124 000000 \
    $(($1 + 1)) 101 FFFFFF $(($1 + 73)) 123 000000 $(($1 + 2)) 102 DFDFDF \
    $(($1 + 72)) 122 808080
  read -r n _ < <("$PROBE" dark "$win" $(($1 + 5)) 105 $(($1 + 6)) 120)
  ((n >= 6)) || fail "the focused button at $1,100 shows no focus rectangle ($n dots)"
}
no_focus_rectangle() {
  read -r n _ < <("$PROBE" dark "$win" $(($1 + 5)) 105 $(($1 + 6)) 120)
  ((n == 0)) || fail "the unfocused button at $1,100 shows a focus rectangle"
}
# The first button in tab order has the focus from the start.
focused_button 10
button_edge 100
no_focus_rectangle 100
read -r n l t r b < <("$PROBE" dark "$win" 16 106 79 119)
((n > 30)) || fail "button: its caption shows $n dark pixels"
(((l + r) / 2 >= 45 && (l + r) / 2 <= 49)) || fail "button: caption centred at x $(((l + r) / 2))"
# So the keyboard clicks it before any Tab or click.
xdotool windowfocus "$win"
xdotool key space
wait_until 5 title_is "$win" "Look clicks=1" || fail "Space did not click the first button"

# Pressed while the mouse is held on it (and still focused: a dark outline
# around the pressed edge).
xdotool mousemove --window "$win" 47 112 mousedown 1
wait_until 5 pixel_is "$win" 11 101 808080 || fail "the button does not look pressed"
probe "$win" "pressed button" 10 100 000000 11 101 808080 83 123 808080 84 124 000000
"$PROBE" shot "$win" "$OUT/look-pressed.png"
# Dragged off it, it comes up; released there, it does not click.
xdotool mousemove --window "$win" 150 30
wait_until 5 pixel_is "$win" 11 101 FFFFFF || fail "the button stays pressed outside itself"
xdotool mouseup 1
# Tab moves the focus to the next button; once that shows, the release has
# been handled too, and it must not have clicked.
xdotool windowfocus "$win"
xdotool key Tab
wait_until 5 pixel_is "$win" 100 100 000000 || fail "Tab did not focus the second button"
title_is "$win" "Look clicks=1" || fail "a release outside the button clicked it"
button_edge 10
no_focus_rectangle 10
focused_button 100
"$PROBE" shot "$win" "$OUT/look-focused.png"

# A click: pressed and released over the button.
xdotool mousemove --window "$win" 47 112 click 1
wait_until 5 title_is "$win" "Look clicks=2" || fail "a click did not click"

# The failing handler: the application's message box, a window of its own
# titled with the program's name; Enter and its OK button close it.
box_title="^$(basename "$PROGRAM")\$"
box_gone() {
  ! window_of "$pid" "$box_title"
}
for answer in Return click; do
  xdotool mousemove --window "$win" 137 112 click 1
  box=$(wait_window "$pid" "$box_title")
  wait_until 5 pixel_is "$box" 32 24 FF0000 || fail "the message box shows no stop sign"
  read -r n _ < <("$PROBE" dark "$box" 60 15 400 40)
  ((n > 30)) || fail "the message box shows no message ($n dark pixels)"
  "$PROBE" shot "$box" "$OUT/look-box.png"
  if [ "$answer" = Return ]; then
    xdotool windowfocus "$box"
    xdotool key Return
  else
    read -r bw bh < <(client_size "$box")
    xdotool mousemove --window "$box" $((bw / 2)) $((bh - 24)) click 1
  fi
  wait_until 5 box_gone || fail "the message box did not close with $answer"
  note "message box closed with $answer"
done
# The window goes on working after the reports.
xdotool mousemove --window "$win" 47 112 click 1
wait_until 5 title_is "$win" "Look clicks=3" || fail "the window stopped answering"

"$PROBE" close "$win"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "closing ended the program with $EXIT_CODE"
echo "PASS: the controls' look, the button and the message box"
