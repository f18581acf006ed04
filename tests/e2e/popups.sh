#!/usr/bin/env bash
# Popup windows on a real display: a right click opens a control's menu at
# the pointer as a window of its own without a frame, the pointer and a
# click choose an item, a sub-menu opens beside its item, Escape and a
# click outside close the menu without choosing; a hint appears after the
# pointer rests on a control with one. A menu taller than the screen is
# as tall as the screen and scrolls: by the wheel, and to the item the
# keyboard selects; a hint of a megabyte is no taller than the screen.
#
# The window (tests/e2e/PopupProgram.cpp): a panel at 10,10 200x100 with
# the menu "&Count" (title "Popups picked=N"), "-", "&More" > "&Deep"
# (title "Popups deep"); a button at 10,120 75x25 with the hint "A hint";
# a panel at 220,10 70x100 with a menu of "Item 1" to "Item 200" (title
# "Popups item=N") and a hint of a megabyte ("alpha beta gamma ...").
#
# With a window manager the form has a frame and the focus goes by clicks;
# the menus and hints, which no window manager handles, must not care.
#
# Usage: popups.sh none|openbox POPUPPROGRAM X11PROBE OUTDIR
set -euo pipefail
MODE=$1 PROGRAM=$2 PROBE=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb
[ "$MODE" = openbox ] && start_openbox

"$PROGRAM" >"$OUT/popups.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Popups picked=0$')
wait_until 5 pixel_is "$win" 5 5 C0C0C0 || fail "the window shows no frame"

# origin WINDOW: "X Y" of the window's top-left on the screen.
origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x, y}'
}
# menus: the ids of the menu windows showing, one a line.
menus() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Menu ] && echo "$w"
  done
  return 0
}
menu_gone() {
  [ -z "$(menus)" ]
}
two_menus() {
  [ "$(menus | wc -l)" = 2 ]
}
open_menu() {
  xdotool mousemove --window "$win" 50 40 click 3
  wait_window "$pid" '^Menu$'
}
read -r wx wy < <(origin "$win")

# A right click on the panel: the menu at the pointer, framed in the
# classic raised edge around the menu colour, its first caption dark.
menu=$(open_menu)
read -r mx my < <(origin "$menu")
((mx == wx + 50 && my == wy + 40)) || fail "the menu is at $mx,$my, not at the pointer $((wx + 50)),$((wy + 40))"
[ "$(frame_extents "$menu")" = "0 0 0 0" ] || fail "the menu has a frame: $(frame_extents "$menu")"
wait_until 5 pixel_is "$menu" 0 0 DFDFDF || fail "the menu shows no raised edge"
probe "$menu" "menu" 1 1 FFFFFF 5 5 C0C0C0
read -r n _ < <("$PROBE" dark "$menu" 21 3 60 21)
((n > 10)) || fail "the menu's first item shows no caption ($n dark pixels)"
"$PROBE" shot "$menu" "$OUT/menu.png"
# The pointer over the first item highlights it; a click chooses it.
xdotool mousemove --window "$menu" 40 12
wait_until 5 pixel_is "$menu" 5 5 000080 || fail "the item under the pointer is not highlighted"
"$PROBE" shot "$menu" "$OUT/menu-selected.png"
xdotool click 1
wait_until 5 title_is "$win" "Popups picked=1" || fail "a click on the item did not run it"
wait_until 5 menu_gone || fail "the menu stayed open after the choice"

# The sub-menu beside its item; its item chosen with the mouse.
menu=$(open_menu)
wait_until 5 pixel_is "$menu" 0 0 DFDFDF || fail "the menu did not show again"
xdotool mousemove --window "$menu" 40 41
wait_until 5 two_menus || fail "the sub-menu did not open"
sub=$(menus | grep -v "^$menu\$")
read -r sx sy < <(origin "$sub")
read -r mx my < <(origin "$menu")
read -r mw _ < <(client_size "$menu")
((sx == mx + mw - 3 && sy == my + 30 - 3)) || fail "the sub-menu is at $sx,$sy"
wait_until 5 pixel_is "$sub" 0 0 DFDFDF || fail "the sub-menu shows no raised edge"
xdotool mousemove --window "$sub" 40 12 click 1
wait_until 5 title_is "$win" "Popups deep" || fail "a click on the sub-item did not run it"
wait_until 5 menu_gone || fail "the menus stayed open after the choice"

# Escape closes it, and so does a click outside; neither chooses.
xdotool windowfocus "$win"
open_menu >/dev/null
xdotool key Escape
wait_until 5 menu_gone || fail "Escape did not close the menu"
open_menu >/dev/null
xdotool mousemove --window "$win" 250 170 click 1
wait_until 5 menu_gone || fail "a click outside did not close the menu"
title_is "$win" "Popups deep" || fail "closing the menu chose an item"
# The keyboard: Down selects the first item, Enter chooses it.
open_menu >/dev/null
xdotool key Down Return
wait_until 5 title_is "$win" "Popups picked=2" || fail "Down and Enter did not choose the first item"

# A hint: not before the pointer has rested half a second on the button,
# then below the pointer, framed, on the info colour.
xdotool mousemove --window "$win" 250 170
sleep 0.2
start=$(now_ms)
xdotool mousemove --window "$win" 40 130
hint=$(wait_window "$pid" '^A hint$')
elapsed=$(($(now_ms) - start))
((elapsed >= 450)) || fail "the hint appeared after $elapsed ms"
read -r hx hy < <(origin "$hint")
((hx == wx + 40 && hy == wy + 130 + 20)) || fail "the hint is at $hx,$hy"
wait_until 5 pixel_is "$hint" 0 0 000000 || fail "the hint shows no frame"
probe "$hint" "hint" 1 1 FFFFE1 2 2 FFFFE1
read -r hw hh < <(client_size "$hint")
read -r n _ < <("$PROBE" dark "$hint" 2 2 $((hw - 2)) $((hh - 2)))
((n > 10)) || fail "the hint shows no text ($n dark pixels)"
"$PROBE" shot "$hint" "$OUT/hint.png"
# A press hides it.
xdotool click 1
wait_until 5 eval '! window_of "$pid" "^A hint$"' || fail "a press did not hide the hint"
note "menu at $mx,$my, sub-menu at $sx,$sy, hint after $elapsed ms"

# The menu of 200 rows of 19 pixels on a screen 1024 high: as tall as the
# screen. Two notches of the wheel towards the user scroll six rows, so
# that a click on the first row chooses the seventh item; Up from no
# selection wraps to the last, which scrolls into view for Enter.
read -r _ sh < <(xdpyinfo | awk '/dimensions:/ {sub("x", " ", $2); print $2}')
xdotool mousemove --window "$win" 250 40 click 3
long=$(wait_window "$pid" '^Menu$')
wait_until 5 pixel_is "$long" 0 0 DFDFDF || fail "the long menu shows no raised edge"
read -r lw lh < <(client_size "$long")
((lh == sh)) || fail "the menu of 200 items is ${lw}x$lh on a screen $sh high"
xdotool mousemove --window "$long" 40 12 sleep 0.2 click 5 sleep 0.2 click 5 sleep 0.2 click 1
wait_until 5 title_is "$win" "Popups item=7" || fail "two notches of the wheel did not scroll six rows ($(xdotool getwindowname "$win"))"
wait_until 5 menu_gone || fail "the long menu stayed open after the choice"
xdotool windowfocus "$win"
xdotool mousemove --window "$win" 250 40 click 3
wait_window "$pid" '^Menu$' >/dev/null
xdotool key Up Return
wait_until 5 title_is "$win" "Popups item=200" || fail "Up and Enter did not choose the last item"

# The hint of a megabyte: cut to the screen's height, its title the text
# that shows, ending with an ellipsis.
xdotool mousemove --window "$win" 150 170
sleep 0.2
xdotool mousemove --window "$win" 250 60
big=$(wait_window "$pid" '^alpha beta gamma delta ')
read -r bw bh < <(client_size "$big")
((bh <= sh && bw <= 300)) || fail "the hint of a megabyte is ${bw}x$bh"
wait_until 5 pixel_is "$big" 0 0 000000 || fail "the hint of a megabyte shows no frame"
xdotool click 1
wait_until 5 eval '! window_of "$pid" "^alpha beta"' || fail "a press did not hide the long hint"
note "the long menu is ${lw}x$lh, the long hint ${bw}x$bh"

"$PROBE" close "$win"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "closing ended the program with $EXIT_CODE"
echo "PASS: popup menus and hints on a real display ($MODE)"
