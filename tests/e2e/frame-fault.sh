#!/usr/bin/env bash
# The real program on a virtual X server under an address-space cap of
# 3 GiB, resized to 32767 by 32767, whose frame cannot be allocated there:
# one message box says so while the window goes back to the size it had and
# shows its picture; more such resizes while the box is up add no box;
# answering the box (Enter, or a click on OK) leaves the program running and
# painting; SIGTERM or SIGINT while a box is up ends it with exit code 0.
#
# A sanitizer build reserves far more address space than the cap allows, so
# there the test is skipped (exit code 77).
#
# Usage: frame-fault.sh ALIGNDEMO X11PROBE OUTDIR plain|sanitized
set -euo pipefail
DEMO=$1 PROBE=$2 OUT=$3 BUILD=$4
if [ "$BUILD" = sanitized ]; then
  echo "SKIP: a sanitizer build cannot run under an address-space cap"
  exit 77
fi
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

CAP_KIB=$((3 * 1024 * 1024))
TITLE_RE='^Panel:\(Width=([0-9]+) ; Height=([0-9]+)\) $'
BOX_TITLE=$(basename "$DEMO")

start_xvfb

# boxes PID: how many message boxes of the process are showing.
boxes() {
  local w n=0
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$BOX_TITLE" ] && n=$((n + 1))
  done
  echo "$n"
}

no_box() {
  [ "$(boxes "$1")" = 0 ]
}

# painted WINDOW W H: the aligning panel's edges are on the screen at W x H
# (white at the top left, grey at the bottom right) and the label's text is
# there.
painted() {
  local win=$1 w=$2 h=$3 n
  probe "$win" "main window ${w}x$h" \
    0 0 FFFFFF $((w / 2)) 0 FFFFFF $((w - 1)) $((h / 2)) 808080 $((w - 1)) $((h - 1)) 808080
  read -r n _ < <("$PROBE" dark "$win" 0 0 "$w" "$h")
  ((n > 100)) || fail "main window ${w}x$h: only $n dark pixels, the controls are not drawn"
}

# resize_refused WINDOW: a resize to 32767 x 32767, which the program
# cannot paint; it goes back to W0 x H0 and paints there.
resize_refused() {
  xdotool windowsize "$1" 32767 32767
  wait_until 10 size_is "$1" "$W0" "$H0" ||
    fail "after the resize to 32767x32767 the client area is $(client_size "$1")"
  wait_until 5 pixel_is "$1" $((W0 - 1)) $((H0 - 1)) 808080 ||
    fail "after going back to ${W0}x$H0 the window is not painted"
}

# wait_box PID: the one box of the process, once it shows.
wait_box() {
  local box n
  box=$(wait_window "$1" "^$BOX_TITLE\$")
  # The box is drawn: its text and button show dark pixels.
  wait_until 5 bash -c "read -r n _ < <('$PROBE' dark $box 0 0 100 40); ((n > 20))" ||
    fail "the message box shows no text"
  echo "$box"
}

( ulimit -v "$CAP_KIB" && exec "$DEMO" ) >"$OUT/fault.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" "$TITLE_RE")
title=$(xdotool getwindowname "$win")
[[ $title =~ $TITLE_RE ]] || fail "title '$title'"
W0=${BASH_REMATCH[1]} H0=${BASH_REMATCH[2]}
wait_until 5 pixel_is "$win" $((W0 - 1)) $((H0 - 1)) 808080 || fail "the window is not painted"
note "window $win at ${W0}x$H0, address space capped at $CAP_KIB KiB"

# --- The box comes once, and the window stays paintable ---------------------
resize_refused "$win"
box=$(wait_box "$pid")
"$PROBE" shot "$box" "$OUT/box.png"
"$PROBE" shot "$win" "$OUT/behind-box.png"
painted "$win" "$W0" "$H0"
title_is "$win" "Panel:(Width=$W0 ; Height=$H0) " ||
  fail "with the box up the title is '$(xdotool getwindowname "$win")'"
note "box $box up; the window went back to ${W0}x$H0 and is painted"

for i in 1 2 3; do
  resize_refused "$win"
done
# A box would follow the window's return at once; a second's wait is ample.
sleep 1
n=$(boxes "$pid")
((n == 1)) || fail "after three more resizes to 32767x32767, $n boxes are showing"
running "$pid" || fail "the program ended with the box up"
note "three more such resizes: still one box"

# --- Answering it with Enter: the program goes on, and paints ---------------
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
wait_until 5 no_box "$pid" || fail "Enter did not close the box"
running "$pid" || fail "the program ended when the box was answered"
xdotool windowsize "$win" 600 400
wait_until 5 title_is "$win" "Panel:(Width=600 ; Height=400) " ||
  fail "after the box, a resize to 600x400 gives the title '$(xdotool getwindowname "$win")'"
wait_until 5 pixel_is "$win" 599 399 808080 || fail "the window is not painted at 600x400"
painted "$win" 600 400
"$PROBE" shot "$win" "$OUT/after-box.png"
note "Enter closed the box; the program runs and paints at 600x400"

# --- Again, answered with a click on OK --------------------------------------
xdotool windowsize "$win" "$W0" "$H0"
wait_until 5 title_is "$win" "Panel:(Width=$W0 ; Height=$H0) " || fail "back to ${W0}x$H0"
resize_refused "$win"
box=$(wait_box "$pid")
read -r bw bh < <(client_size "$box")
# OK is centred, its bottom 12 pixels above the box's.
xdotool mousemove --window "$box" $((bw / 2)) $((bh - 24)) click 1
wait_until 5 no_box "$pid" || fail "a click on OK did not close the box"
running "$pid" || fail "the program ended when the box was clicked away"
painted "$win" "$W0" "$H0"
note "a click on OK closed the box; the program runs"

# --- SIGTERM or SIGINT while a box is up ends the program with 0 -----------
for sig in TERM INT; do
  if [ "$sig" = INT ]; then
    ( ulimit -v "$CAP_KIB" && exec "$DEMO" ) >>"$OUT/fault.log" 2>&1 &
    pid=$!
    E2E_PIDS+=("$pid")
    win=$(wait_window "$pid" "$TITLE_RE")
    wait_until 5 pixel_is "$win" $((W0 - 1)) $((H0 - 1)) 808080 || fail "the window is not painted"
  fi
  resize_refused "$win"
  wait_box "$pid" >/dev/null
  kill -s "$sig" "$pid"
  wait_exit "$pid" 10
  [ "$EXIT_CODE" = 0 ] || fail "SIG$sig with the box up ended the program with $EXIT_CODE"
  note "SIG$sig with the box up: exit code 0"
done

echo "PASS: a frame that cannot be allocated is reported once, and the program goes on"
