#!/usr/bin/env bash
# formview show on a virtual X server, used from outside as a person would:
# the window comes up with the form's caption, a resize puts two bevels
# where `formview replay` says they go at that size (their edges checked
# pixel by pixel), and closing through the window manager ends the tool
# with exit code 0.
#
# Usage: formview-show.sh FORMVIEW X11PROBE FORM OUTDIR
set -euo pipefail
TOOL=$1 PROBE=$2 FORM=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb
start_openbox

"$TOOL" show "$FORM" >"$OUT/show.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^A grid of bevels$')
note "window $win: '$(xdotool getwindowname "$win")'"
# The stored Width and Height are the outer size: the client area is what
# the window manager's frame leaves of it.
read -r FL FR FT FB < <(frame_extents "$win")
read -r W0 H0 < <(client_size "$win")
note "client area ${W0}x$H0 in a frame of $FL $FR $FT $FB"
((W0 + FL + FR == 408 && H0 + FT + FB == 327)) ||
  fail "client area ${W0}x$H0 with frame $FL $FR $FT $FB is not the stored outer 408x327"

W=600 H=450
xdotool windowsize "$win" "$W" "$H"
wait_until 5 size_is "$win" "$W" "$H" || fail "resized to ${W}x$H, the client area is $(client_size "$win")"

# Where replay puts the bevels at this size, from the same definition laid
# out from the same client size: its outer size made the one that gives
# W0 x H0 in the headless backend's frame (4 pixels left, right and bottom,
# 23 at the top).
sed -e "0,/^  Width = .*/s//  Width = $((W0 + 8))/" -e "0,/^  Height = .*/s//  Height = $((H0 + 27))/" \
  "$FORM" >"$OUT/form.dfm"
echo "$W $H" >"$OUT/trace.txt"
"$TOOL" replay "$OUT/form.dfm" "$OUT/trace.txt" --out "$OUT/bounds.csv" 2>>"$OUT/show.log" ||
  fail "replay failed (see $OUT/show.log)"

# bevel_edges NAME: a lowered box (grey top and left, white bottom and
# right) at the bounds replay gave NAME after its one step, on the
# aligning panel's face.
bevel_edges() {
  local name=$1 l t w h
  IFS=, read -r l t w h < <(awk -F, -v n="$name" '$1 == 1 && $4 == n {print $6 "," $7 "," $8 "," $9}' "$OUT/bounds.csv")
  [ -n "$h" ] || fail "replay gave no bounds for $name"
  note "$name at $l,$t ${w}x$h"
  # The picture follows the size soon after the window takes it.
  wait_until 5 pixel_is "$win" "$l" $((t + h / 2)) 808080 ||
    fail "$name: its left edge is not at $l"
  probe "$win" "$name at $l,$t ${w}x$h" \
    "$l" $((t + h / 2)) 808080 $((l + w / 2)) "$t" 808080 \
    $((l + w - 1)) $((t + h / 2)) FFFFFF $((l + w / 2)) $((t + h - 1)) FFFFFF \
    $((l - 1)) $((t + h / 2)) C0C0C0 $((l + w)) $((t + h / 2)) C0C0C0
}
bevel_edges Cell11
bevel_edges Cell33
"$PROBE" shot "$win" "$OUT/show-${W}x$H.png"

# Closing through the window manager, as a task bar asks it.
"$PROBE" wmclose "$win"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "closing the window ended formview with $EXIT_CODE"
note "closed: exit code 0"
echo "PASS: formview show on Xvfb"
