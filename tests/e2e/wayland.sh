#!/usr/bin/env bash
# The real program on Wayland: under weston's X11 backend, which runs inside
# a virtual X server of this run's own and offers an input seat, its window
# appears in weston's output (read from the X server's screen), follows a
# resize and a click on its button, and SIGTERM ends it with 0. Under weston's
# headless backend, which offers no seat, the program says so in one line and
# ends with 1, or serves on X11 when there is an X display.
#
# Usage: wayland.sh ALIGNDEMO X11PROBE OUTDIR
set -euo pipefail
DEMO=$1 PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

use_wayland_runtime
start_xvfb
# Without a seat nothing would test what a user sees.
start_weston wl-seat

# The form's client area in weston's output: the aligning panel fills it, a
# raised edge (white at the top left, grey at the bottom right) around the
# button face colour. Below weston's panel (32 pixels) no other pixel has
# exactly that colour. Sets FX FY (its top left corner) and FW FH.
form_rect() {
  local n l t r b
  read -r n l t r b < <("$PROBE" find "$OUTPUT" C0C0C0 0 32 1024 768)
  ((n > 1000)) || return 1
  FX=$((l - 1)) FY=$((t - 1)) FW=$((r - l + 2)) FH=$((b - t + 2))
}
form_is() {
  form_rect && [ "$FW $FH" = "$1 $2" ]
}
form_at() {
  form_rect && [ "$FX $FY" = "$1 $2" ]
}

scaled() {
  local v=$1 size=$2 min=$3 ref=$4
  ((size < min)) && size=$min
  echo $(((2 * v * size + ref) / (2 * ref)))
}

# check_form W H: the panel's edge and the focused button where the layout
# puts them, the button's outline being dark.
check_form() {
  local w=$1 h=$2 bx by
  bx=$(scaled 100 "$w" 420 435) by=$(scaled 50 "$h" 260 300)
  probe "$OUTPUT" "the form ${w}x$h at $FX,$FY" \
    "$FX" "$FY" FFFFFF $((FX + w - 1)) $((FY + h - 1)) 808080 \
    $((FX + bx)) $((FY + by)) 000000 $((FX + bx + 99)) $((FY + by + 24)) 000000 \
    $((FX + bx + 2)) $((FY + by + 2)) DFDFDF
  BUTTON_X=$((FX + bx + 50)) BUTTON_Y=$((FY + by + 12))
}

# Weston draws the pointer into its output: it waits on weston's panel, where
# the form is not looked for.
xdotool mousemove --window "$OUTPUT" 1000 16
env -u DISPLAY WAYLAND_DISPLAY=wl-seat "$DEMO" >"$OUT/demo-wayland.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
# The stored definition makes the window 435 by 300, with no frame here.
wait_until 20 form_is 435 300 ||
  fail "the window did not appear in weston's output (see $OUT/demo-wayland.log)"
"$PROBE" shot "$OUTPUT" "$OUT/wayland-start.png"
check_form 435 300
note "the window shows at $FX,$FY in weston's output, 435x300"

# Weston moves a window dragged with the Super key and the left button held,
# and resizes it from its nearest corner with the right button: the window
# goes to a known place, then grows by 150 by 80. A busy machine can make
# weston miss a gesture's start; each is tried up to three times.
# drag BUTTON X Y DX DY: the gesture from X,Y (in weston's output) by DX,DY.
# Weston's X11 backend now and then loses track of where the pointer is
# (it draws it at the output's left edge while X has it elsewhere), and then
# every gesture misses the window; the pointer leaves the output and comes
# back first, and weston takes its position afresh from the entry.
drag() {
  xdotool mousemove 1200 1000 sleep 0.1
  xdotool mousemove --window "$OUTPUT" "$2" "$3" sleep 0.1 keydown super sleep 0.1 mousedown "$1" \
    sleep 0.1 mousemove --window "$OUTPUT" $(($2 + $4 / 2)) $(($3 + $5 / 2)) sleep 0.1 \
    mousemove --window "$OUTPUT" $(($2 + $4)) $(($3 + $5)) sleep 0.1 mouseup "$1" sleep 0.1 keyup super
}
for try in 1 2 3; do
  drag 1 $((FX + 200)) $((FY + 150)) $((50 - FX)) $((60 - FY))
  wait_until 3 form_at 50 60 && break
  ((try < 3)) || fail "weston did not move the window: it is at $FX,$FY"
done
for try in 1 2 3; do
  drag 3 $((FX + 400)) $((FY + 280)) 150 80
  wait_until 3 form_is 585 380 && break
  ((try < 3)) || fail "after weston's resize the form is ${FW}x$FH, not 585x380"
done
"$PROBE" shot "$OUTPUT" "$OUT/wayland-585x380.png"
check_form 585 380
note "resized by weston: the layout follows, 585x380"

# The button puts the width back to the stored 435.
xdotool mousemove --window "$OUTPUT" "$BUTTON_X" "$BUTTON_Y" click 1
wait_until 5 form_is 435 380 || fail "after the click the form is ${FW}x$FH, not 435x380"
"$PROBE" shot "$OUTPUT" "$OUT/wayland-clicked.png"
check_form 435 380
note "the button restored the width: 435"

kill -TERM "$pid"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "SIGTERM ended the program on Wayland with $EXIT_CODE"
note "SIGTERM: exit code 0"

# --- A compositor without a seat ---------------------------------------------
weston --backend=headless-backend.so --no-config --socket=wl-noseat --idle-time=0 \
  >"$OUT/weston-headless.log" 2>&1 &
E2E_PIDS+=("$!")
wait_until 10 test -S "$XDG_RUNTIME_DIR/wl-noseat" || fail "headless weston offers no socket"

env -u DISPLAY WAYLAND_DISPLAY=wl-noseat "$DEMO" >"$OUT/noseat.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_exit "$pid" 10
[ "$EXIT_CODE" = 1 ] || fail "without a seat the program ended with $EXIT_CODE, not 1"
mapfile -t lines <"$OUT/noseat.log"
((${#lines[@]} == 1)) || fail "without a seat the program wrote ${#lines[@]} lines: $(cat "$OUT/noseat.log")"
[ "${lines[0]}" = 'aligndemo: No display could be opened: the Wayland display "wl-noseat" offers no input seat' ] ||
  fail "without a seat: '${lines[0]}'"
note "no seat, no X display: exit code 1, '${lines[0]}'"

# With an X display as well, X11 serves, even where Wayland was asked for.
SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=wl-noseat "$DEMO" >"$OUT/noseat-x11.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_window "$pid" '^Panel:\(Width=' >/dev/null
kill -TERM "$pid"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "on the X11 fall-back SIGTERM ended the program with $EXIT_CODE"
note "no seat, an X display: the window shows on X11, SIGTERM: exit code 0"

echo "PASS: the program on Wayland, with a seat and without"
