#!/usr/bin/env bash
# Popup menus and hints on Wayland, and how the program ends there when the
# compositor fails it. Under weston's X11 backend inside a virtual X server
# of this run's own (as wayland.sh starts it), with pixels read from
# weston's output:
#  - a right click opens the menu at the pointer, drawn inside the window;
#    the pointer and a click choose an item, a sub-menu opens beside its
#    item (to the left of its menu at the window's right edge, which it
#    cannot pass), Down and Enter choose the first item, Escape and a press
#    outside close the menu without a choice; a hint appears below the pointer after it has
#    rested half a second on a control with one; a menu taller than the
#    window is as tall as it and scrolls by the wheel; the window never moves
#    and stays in one piece (weston dropped the program for the popup
#    windows SDL asks for, see SdlBackend.h); SIGINT ends it with 0;
#  - the compositor drops the program for a protocol error while the
#    program waits inside SDL, or is killed: the program ends within a
#    second, with exit code 1 and one line on standard error;
#  - a signal while a show waits on a compositor that does not answer
#    (stopped): the program ends within about a second of the signal's
#    grace, with exit code 1 and one line.
#
# The windows: tests/e2e/PopupProgram.cpp (a panel at 10,10 200x100 with
# the menu "&Count" / "-" / "&More" > "&Deep", a button at 10,120 75x25
# with the hint "A hint", a panel at 220,10 70x100 with a menu of "Item 1"
# to "Item 200"; each choice a line on standard output) and
# tests/e2e/ConnectionProgram.cpp (F5, F6).
#
# Usage: wayland-popups.sh POPUPPROGRAM CONNECTIONPROGRAM X11PROBE OUTDIR
set -euo pipefail
PROGRAM=$1 CONNECTION=$2 PROBE=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

use_wayland_runtime
start_xvfb
start_weston wl-popups

# The form's client area in weston's output: the only pixels of the button
# face colour below weston's panel (32 pixels high), where the popups are
# drawn too. Sets FX FY (its top left corner) and FW FH.
form_rect() {
  local n r b
  read -r n FX FY r b < <("$PROBE" find "$OUTPUT" C0C0C0 0 32 1024 768)
  ((n > 1000)) || return 1
  FW=$((r - FX)) FH=$((b - FY))
}
form_is() {
  form_rect && [ "$FW $FH" = "$1 $2" ]
}
# The window is where it appeared, at its size.
check_in_place() {
  local x=$FX y=$FY w=$FW h=$FH
  form_rect || fail "$1: the window is gone from weston's output"
  [ "$FX $FY $FW $FH" = "$x $y $w $h" ] ||
    fail "$1: the window is at $FX,$FY ${FW}x$FH, not at $x,$y ${w}x$h"
}
at() {
  [ "$("$PROBE" pixels "$OUTPUT" $((FX + $1)) $((FY + $2)))" = "$3" ]
}
# pointer_at X Y: the pointer to X,Y of the form. It goes through a point
# outside weston's output first: weston's X11 backend now and then loses
# track of where the pointer is (wayland.sh says more), and takes the
# position afresh from the entry.
pointer_at() {
  xdotool mousemove 1200 1000 sleep 0.1 mousemove --window "$OUTPUT" $((FX + $1)) $((FY + $2)) sleep 0.1
}
# picked TITLE: the program wrote TITLE for a choice, as its line number N
# (counted from 1) says: the Nth choice.
picked() {
  [ "$(sed -n "$1p" "$OUT/popups.out")" = "$2" ]
}

# --- Menus and hints ------------------------------------------------------------
xdotool mousemove --window "$OUTPUT" 1000 16
env -u DISPLAY WAYLAND_DISPLAY=wl-popups "$PROGRAM" >"$OUT/popups.out" 2>"$OUT/popups.log" &
pid=$!
E2E_PIDS+=("$pid")
wait_until 20 form_is 300 200 || fail "the window did not appear in weston's output (see $OUT/popups.log)"
"$PROBE" shot "$OUTPUT" "$OUT/start.png"
note "the window shows at $FX,$FY in weston's output, ${FW}x$FH"

# open_menu: a right click on the panel at 50,40; the menu's frame (its
# raised edge's light top left) appears there, under the pointer, which
# then moves off it to the form's bottom right, clear of the menu.
open_menu() {
  local try
  # A press that weston does not pass on (see pointer_at) is tried again.
  for try in 1 2 3; do
    pointer_at 50 40
    xdotool click 3
    wait_until 3 at 50 40 DFDFDF && break
    ((try < 3)) || fail "a right click on the panel opened no menu at the pointer"
  done
  xdotool mousemove --window "$OUTPUT" $((FX + 290)) $((FY + 190))
}
menu_gone() {
  at 50 40 C0C0C0 && at 51 41 C0C0C0
}

# The menu at the pointer, in the classic raised edge around the menu
# colour, its first caption dark; beside the panel's own edge it covers.
open_menu
MX=$((FX + 50)) MY=$((FY + 40))
wait_until 5 at 51 41 FFFFFF || fail "the menu shows no raised edge"
at 55 45 C0C0C0 || fail "the menu's face is $("$PROBE" pixels "$OUTPUT" $((MX + 5)) $((MY + 5)))"
read -r n _ < <("$PROBE" dark "$OUTPUT" $((MX + 21)) $((MY + 3)) $((MX + 60)) $((MY + 21)))
((n > 10)) || fail "the menu's first item shows no caption ($n dark pixels)"
# Its width: its black right edge, the first black pixel right of its
# light top edge.
read -r n MR _ < <("$PROBE" find "$OUTPUT" 000000 $((MX + 10)) $((MY + 1)) $((MX + 250)) $((MY + 2)))
((n > 0)) || fail "the menu shows no right edge"
MW=$((MR + 1 - MX))
"$PROBE" shot "$OUTPUT" "$OUT/menu.png"
check_in_place "with the menu open"
note "the menu at the pointer $MX,$MY, ${MW} wide"

# The pointer over the first item highlights it; a click chooses it.
xdotool mousemove --window "$OUTPUT" $((MX + 40)) $((MY + 12))
wait_until 5 at 55 45 000080 || fail "the item under the pointer is not highlighted"
"$PROBE" shot "$OUTPUT" "$OUT/menu-selected.png"
xdotool click 1
wait_until 5 picked 1 "Popups picked=1" || fail "a click on the item did not run it"
wait_until 5 menu_gone || fail "the menu stayed after the choice"

# The sub-menu beside its item, overlapping the menu's edge, level with
# the item's row; its item chosen with the mouse.
open_menu
xdotool mousemove --window "$OUTPUT" $((MX + 40)) $((MY + 41))
SX=$((MX + MW - 3)) SY=$((MY + 30 - 3))
wait_until 5 at $((SX - FX)) $((SY - FY)) DFDFDF || fail "no sub-menu opened beside the item at $SX,$SY"
wait_until 5 at $((SX - FX + 5)) $((SY - FY + 5)) C0C0C0 || fail "the sub-menu shows no face"
"$PROBE" shot "$OUTPUT" "$OUT/submenu.png"
check_in_place "with the sub-menu open"
xdotool mousemove --window "$OUTPUT" $((SX + 40)) $((SY + 12)) sleep 0.1 click 1
wait_until 5 picked 2 "Popups deep" || fail "a click on the sub-item did not run it"
wait_until 5 menu_gone || fail "the menus stayed after the choice"
at $((SX - FX)) $((SY - FY)) C0C0C0 || fail "the sub-menu stayed after the choice"

# Near the window's right edge the sub-menu flips to the left of its menu,
# as it would at the screen's: the window is all that popups may cover
# here. (Opened at the panel's 200,100, the menu itself fits.)
pointer_at 200 100
xdotool click 3
wait_until 5 at 200 100 DFDFDF || fail "a right click at 200,100 opened no menu there"
xdotool mousemove --window "$OUTPUT" $((FX + 240)) $((FY + 141))
wait_until 5 at 202 132 000000 || fail "the sub-menu did not open left of its menu"
at 150 127 DFDFDF || fail "the sub-menu's top edge is not left of its menu"
"$PROBE" shot "$OUTPUT" "$OUT/submenu-flipped.png"
xdotool key Escape Escape
wait_until 5 at 200 100 C0C0C0 || fail "Escape did not close the menus"
check_in_place "after the flipped sub-menu"

# A press outside the menu closes it and chooses nothing; the keyboard:
# Down selects the first item, Enter chooses it.
open_menu
xdotool click 1
wait_until 5 menu_gone || fail "a press outside did not close the menu"
open_menu
xdotool key Down Return
wait_until 5 picked 3 "Popups picked=2" || fail "Down and Enter did not choose the first item"
wait_until 5 menu_gone || fail "the menu stayed after Enter"
[ "$(wc -l <"$OUT/popups.out")" = 3 ] || fail "the press outside chose an item: $(cat "$OUT/popups.out")"
check_in_place "after the menus"

# A hint: not before the pointer has rested half a second on the button,
# then 20 pixels below the pointer, framed, on the info colour, with text.
hint_shows() {
  at 40 150 000000 && at 41 151 FFFFE1
}
pointer_at 250 170
start=$(now_ms)
xdotool mousemove --window "$OUTPUT" $((FX + 40)) $((FY + 130))
wait_until 5 hint_shows || fail "no hint appeared below the pointer"
elapsed=$(($(now_ms) - start))
((elapsed >= 450)) || fail "the hint appeared after $elapsed ms"
read -r n _ < <("$PROBE" dark "$OUTPUT" $((FX + 42)) $((FY + 152)) $((FX + 80)) $((FY + 165)))
((n > 10)) || fail "the hint shows no text ($n dark pixels)"
"$PROBE" shot "$OUTPUT" "$OUT/hint.png"
check_in_place "with the hint"
# A press hides it.
xdotool click 1
wait_until 5 eval '! hint_shows' || fail "a press did not hide the hint"
note "menus and a hint inside the window; the hint after $elapsed ms"

# The tall panel's menu of 200 items: drawn as tall as the window, from
# its top (it flips above the pointer and is kept inside), and left of the
# pointer at 250 (it flips at the window's right edge). Two notches of the
# wheel towards the user scroll six rows: a click on the first row then
# chooses the seventh item.
pointer_at 250 40
xdotool click 3
wait_until 5 at 240 0 DFDFDF || fail "a right click on the tall panel opened no menu at the window's top"
at 240 199 000000 || fail "the tall menu does not reach the window's bottom"
pointer_at 240 12
xdotool click 5 sleep 0.2 click 5 sleep 0.2 click 1
wait_until 5 picked 4 "Popups item=7" || fail "two notches of the wheel did not scroll six rows: $(sed -n 4p "$OUT/popups.out")"
wait_until 5 eval '! at 240 0 DFDFDF' || fail "the tall menu stayed after the choice"
check_in_place "after the tall menu"

kill -INT "$pid"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "SIGINT ended the program with $EXIT_CODE"
note "SIGINT: exit code 0"

# --- The compositor fails the program -------------------------------------------
# start_connection: the connection program on weston, its window shown and
# given the keyboard by a click; sets pid and LINES (what it has written
# on standard error by then).
start_connection() {
  xdotool mousemove --window "$OUTPUT" 1000 16
  env -u DISPLAY WAYLAND_DISPLAY="$1" "$CONNECTION" >"$OUT/$2.out" 2>"$OUT/$2.log" &
  pid=$!
  E2E_PIDS+=("$pid")
  wait_until 20 form_is 300 150 || fail "$2: the window did not appear (see $OUT/$2.log)"
  pointer_at 150 75
  xdotool click 1
  LINES=$(wc -l <"$OUT/$2.log")
}
# press_key KEY NAME: KEY until the program says it has it.
press_key() {
  local try
  for try in 1 2 3; do
    xdotool key "$1"
    wait_until 3 grep -qx "$1" "$OUT/$2.out" && return 0
  done
  fail "$2: the program did not take $1"
}
# ends_with NAME SINCE CODE [MORE]: the program ended within a second (and
# MORE milliseconds) of SINCE (milliseconds) with exit code CODE, having
# written one line more on standard error (added[0]); sets TOOK
# (milliseconds).
ends_with() {
  wait_until 5 ended "$pid" || fail "$1: the program did not end"
  TOOK=$(($(now_ms) - $2))
  EXIT_CODE=0
  wait "$pid" || EXIT_CODE=$?
  mapfile -t added < <(tail -n +$((LINES + 1)) "$OUT/$1.log")
  ((TOOK <= 1000 + ${4:-0})) || fail "$1: the program ended after $TOOK ms"
  [ "$EXIT_CODE" = "$3" ] || fail "$1: the program ended with $EXIT_CODE, not $3"
  ((${#added[@]} == 1)) || fail "$1: the program wrote ${#added[@]} lines: ${added[*]}"
}

# Dropped for a protocol error while it waits inside SDL_ShowWindow.
start_connection wl-popups dropped
press_key F5 dropped
start=$(now_ms)
ends_with dropped "$start" 1
[[ "${added[0]}" == 'e2e_connectionwin: the connection to the Wayland display "wl-popups" was lost'* ]] ||
  fail "dropped: '${added[0]}'"
grep -q "error in client communication" "$OUT/weston-wl-popups.log" ||
  fail "dropped: weston did not drop the program"
note "dropped by weston inside a show: exit code 1 after $TOOK ms, '${added[0]}'"

# A show waits on the compositor, which is stopped: a signal ends the
# program within a second once the grace has passed (a second after the
# signal).
start_connection wl-popups stuck
press_key F6 stuck
kill -STOP "$WESTON_PID"
# The second window's show starts a second after F6 and waits.
sleep 1.5
start=$(now_ms)
kill -HUP "$pid"
ends_with stuck "$start" 1 1000
kill -CONT "$WESTON_PID"
[ "${added[0]}" = 'e2e_connectionwin: asked to end, and the Wayland display "wl-popups" does not answer' ] ||
  fail "stuck: '${added[0]}'"
note "SIGHUP while a show waits on a stopped weston: exit code 1 after $TOOK ms, '${added[0]}'"

# The compositor killed while the program waits for input.
start_connection wl-popups killed
start=$(now_ms)
kill -KILL "$WESTON_PID"
wait "$WESTON_PID" 2>/dev/null || true
ends_with killed "$start" 1
[ "${added[0]}" = 'e2e_connectionwin: the connection to the Wayland display "wl-popups" was lost' ] ||
  fail "killed: '${added[0]}'"
note "weston killed: exit code 1 after $TOOK ms, '${added[0]}'"

echo "PASS: popup menus and hints on Wayland, and the program's end when the compositor fails it"
