#!/usr/bin/env bash
# The real program on a virtual X server, used from outside as a person
# would: its window and title, resizing it (also below the layout's
# minimum) with the controls checked where the layout puts them, the button
# that restores the starting width (clicked, and with the keyboard, as it has
# the focus from the start), closing it, and ending it by signal.
#
# Usage: demo.sh none|openbox ALIGNDEMO X11PROBE OUTDIR
set -euo pipefail
MODE=$1 DEMO=$2 PROBE=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb
[ "$MODE" = openbox ] && start_openbox

TITLE_RE='^Panel:\(Width=([0-9]+) ; Height=([0-9]+)\) $'

# The layout: a child's start value times the effective size over the
# start size, rounded; the effective size is clamped at 420 by 260.
scaled() {
  local v=$1 size=$2 min=$3 ref=$4
  ((size < min)) && size=$min
  echo $(((2 * v * size + ref) / (2 * ref)))
}

# check_layout WINDOW W H: the controls' edges where the layout puts them.
# The button is the window's only control that takes the focus, and has it
# from the start.
check_layout() {
  local win=$1 w=$2 h=$3
  local x10 y10 bw bh bx by px py pw ph n
  x10=$(scaled 10 "$w" 420 "$W0") y10=$(scaled 10 "$h" 260 "$H0")
  bw=$(scaled 50 "$w" 420 "$W0") bh=$(scaled 50 "$h" 260 "$H0")
  bx=$(scaled 100 "$w" 420 "$W0") by=$(scaled 50 "$h" 260 "$H0")
  px=$x10 py=$(scaled 110 "$h" 260 "$H0")
  pw=$(scaled 185 "$w" 420 "$W0") ph=$(scaled 41 "$h" 260 "$H0")
  probe "$win" "aligning panel ${w}x$h" \
    0 0 FFFFFF $((w / 2)) 0 FFFFFF $((w - 1)) $((h / 2)) 808080 $((w - 1)) $((h - 1)) 808080
  probe "$win" "bevel ${w}x$h at $x10,$y10 ${bw}x$bh" \
    "$x10" "$y10" 808080 $((x10 + bw / 2)) "$y10" 808080 \
    $((x10 + bw - 1)) $((y10 + bh - 1)) FFFFFF $((x10 + bw / 2)) $((y10 + bh - 1)) FFFFFF \
    $((x10 - 1)) $((y10 + bh / 2)) C0C0C0 $((x10 + bw)) $((y10 + bh / 2)) C0C0C0 \
    $((x10 + bw / 2)) $((y10 + bh / 2)) C0C0C0
  probe "$win" "inner panel ${w}x$h at $px,$py ${pw}x$ph" \
    "$px" "$py" FFFFFF $((px + pw / 2)) "$py" FFFFFF \
    $((px + pw - 1)) $((py + ph - 1)) 808080 $((px + pw / 2)) $((py + ph - 1)) 808080 \
    $((px - 1)) $((py + ph / 2)) C0C0C0 $((px + pw)) $((py + ph / 2)) C0C0C0
  # Focused: a dark outline around the 3D edge (white and black outside,
  # light and grey inside).
  probe "$win" "focused button ${w}x$h at $bx,$by" \
    "$bx" "$by" 000000 $((bx + 99)) $((by + 24)) 000000 $((bx + 1)) $((by + 1)) FFFFFF \
    $((bx + 98)) $((by + 23)) 000000 $((bx + 2)) $((by + 2)) DFDFDF \
    $((bx + 97)) $((by + 22)) 808080 $((bx - 1)) $((by + 12)) C0C0C0 \
    $((bx + 100)) $((by + 12)) C0C0C0
  # The focus rectangle: every other pixel of its top and bottom lines,
  # five pixels inside the button, and nothing dark between it and the edge.
  for row in 5 19; do
    read -r n _ < <("$PROBE" dark "$win" $((bx + 5)) $((by + row)) $((bx + 95)) $((by + row + 1)))
    ((n >= 44 && n <= 46)) || fail "focused button ${w}x$h: focus rectangle row $row has $n dots"
  done
  read -r n _ < <("$PROBE" dark "$win" $((bx + 3)) $((by + 3)) $((bx + 97)) $((by + 5)))
  ((n == 0)) || fail "focused button ${w}x$h: $n dark pixels outside the focus rectangle"
  read -r n _ < <("$PROBE" dark "$win" $((bx + 6)) $((by + 6)) $((bx + 94)) $((by + 19)))
  ((n > 40)) || fail "button ${w}x$h: its caption shows $n dark pixels"
  # The label stands 20 pixels above the inner panel, level with its left.
  read -r n _ < <("$PROBE" dark "$win" "$px" $((py - 20)) $((px + 40)) $((py - 4)))
  ((n > 15)) || fail "label ${w}x$h: its text shows $n dark pixels"
  read -r n _ < <("$PROBE" dark "$win" $((px - 8)) $((py - 20)) "$px" $((py - 4)))
  ((n == 0)) || fail "label ${w}x$h: $n dark pixels left of where it should start"
  BUTTON_X=$bx BUTTON_Y=$by
}

# --- First run: window, resizing, the button, closing ----------------------
"$DEMO" >"$OUT/demo-$MODE.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" "$TITLE_RE")
title=$(xdotool getwindowname "$win")
[[ $title =~ $TITLE_RE ]] || fail "title '$title'"
W0=${BASH_REMATCH[1]} H0=${BASH_REMATCH[2]}
note "window $win, first title '$title'"
# The window's client area is what the title reports.
wait_until 5 size_is "$win" "$W0" "$H0" || fail "client area $(client_size "$win"), title $W0x$H0"
# Under a window manager its frame becomes known after mapping; the client
# area keeps its size.
if [ "$MODE" = openbox ]; then
  wait_until 5 bash -c "xprop -id $win _NET_FRAME_EXTENTS | grep -q =" ||
    fail "openbox set no frame extents"
fi
read -r FL FR FT FB < <(frame_extents "$win")
note "frame extents: left $FL right $FR top $FT bottom $FB"
# The stored definition's 435 by 300 is the outer size, frame included,
# from the first frame on: the window manager named its frame before the
# window was mapped, and the client area was made that much smaller.
((W0 + FL + FR == 435 && H0 + FT + FB == 300)) ||
  fail "first title ${W0}x$H0 with frame $FL $FR $FT $FB is not the outer size 435x300"
size_is "$win" "$W0" "$H0" || fail "client area changed to $(client_size "$win") with the frame"
"$PROBE" shot "$win" "$OUT/demo-$MODE-start.png"
check_layout "$win" "$W0" "$H0"

# At the start size the button has nothing to restore: pressing shows the
# button pressed, and once the release has been painted (the click's
# handler ran before that paint) the title and the client area are as
# they were.
xdotool mousemove --window "$win" $((BUTTON_X + 50)) $((BUTTON_Y + 12)) mousedown 1
wait_until 5 pixel_is "$win" $((BUTTON_X + 1)) $((BUTTON_Y + 1)) 808080 ||
  fail "the pressed button does not show pressed"
xdotool mouseup 1
wait_until 5 pixel_is "$win" $((BUTTON_X + 1)) $((BUTTON_Y + 1)) FFFFFF ||
  fail "the released button does not show raised"
title_is "$win" "$title" ||
  fail "a click at the start size changed the title to '$(xdotool getwindowname "$win")'"
size_is "$win" "$W0" "$H0" || fail "a click at the start size made the client $(client_size "$win")"
check_layout "$win" "$W0" "$H0"
note "a click at the start size changes nothing"

for size in "600 400" "700 350" "380 220" "300 500" "640 300"; do
  read -r w h <<<"$size"
  xdotool windowsize "$win" "$w" "$h"
  wait_until 5 title_is "$win" "Panel:(Width=$w ; Height=$h) " ||
    fail "after resizing to ${w}x$h the title is '$(xdotool getwindowname "$win")'"
  size_is "$win" "$w" "$h" || fail "resized to ${w}x$h, the client area is $(client_size "$win")"
  # The title follows the size before the frame is presented: wait for the
  # bottom-right corner of the new frame.
  wait_until 5 pixel_is "$win" $((w - 1)) $((h - 1)) 808080 || true
  "$PROBE" shot "$win" "$OUT/demo-$MODE-${w}x$h.png"
  check_layout "$win" "$w" "$h"
  note "${w}x$h: title and layout follow"
done

# The button restores the width the window had when it was made: 435
# outer pixels from the stored definition, the frame included, which is
# the start's client width.
restored=$((435 - FL - FR))
((restored == W0)) || fail "the restored width $restored is not the start's $W0"
xdotool mousemove --window "$win" $((BUTTON_X + 50)) $((BUTTON_Y + 12)) click 1
wait_until 5 title_is "$win" "Panel:(Width=$restored ; Height=300) " ||
  fail "after the click the title is '$(xdotool getwindowname "$win")', not width $restored"
size_is "$win" "$restored" 300 || fail "after the click the client area is $(client_size "$win")"
wait_until 5 pixel_is "$win" $((restored - 1)) 299 808080 || true
# The click leaves the focus on the button.
check_layout "$win" "$restored" 300
note "the button restored the width: $restored"

# The focused button answers Space (on release) and Enter as it does a
# click: each restores the width again.
xdotool windowfocus "$win"
for key in space Return; do
  xdotool windowsize "$win" 600 300
  wait_until 5 title_is "$win" "Panel:(Width=600 ; Height=300) " ||
    fail "before $key: the title is '$(xdotool getwindowname "$win")'"
  xdotool key "$key"
  wait_until 5 title_is "$win" "Panel:(Width=$restored ; Height=300) " ||
    fail "after $key the title is '$(xdotool getwindowname "$win")', not width $restored"
  note "$key on the button restored the width"
done

# Closing through the window-manager protocol ends the program with 0.
if [ "$MODE" = openbox ]; then
  # The window manager is asked, as a task bar asks it; it sends the
  # window the protocol message.
  "$PROBE" wmclose "$win"
else
  "$PROBE" close "$win"
fi
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "closing the window ended the program with $EXIT_CODE"
note "closed: exit code 0"

# --- SIGTERM and SIGINT end it with 0 too -----------------------------------
for sig in TERM INT; do
  "$DEMO" >>"$OUT/demo-$MODE.log" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  wait_window "$pid" "$TITLE_RE" >/dev/null
  kill -s "$sig" "$pid"
  wait_exit "$pid" 10
  [ "$EXIT_CODE" = 0 ] || fail "SIG$sig ended the program with $EXIT_CODE"
  note "SIG$sig: exit code 0"
done

echo "PASS: demo on Xvfb, window manager: $MODE"
