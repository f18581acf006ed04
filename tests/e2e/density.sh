#!/usr/bin/env bash
# The real program on a denser screen: a virtual X server whose desktop
# says 192 pixels per inch through the Xft.dpi resource (set with xrdb, as
# desktops do), and once one with no such resource where ALIGN_DPI says it.
# Each time the window is its definition's 435 by 300 scaled to 870 by 600,
# the title reports that, every control's edges stand where the scaled
# layout puts them and are two pixels deep, a resize follows the layout's
# rule from the scaled size, and the button restores the scaled width.
# ALIGN_DPI also overrides a resource, and a value of either that names no
# density is reported and ignored.
#
# Usage: density.sh ALIGNDEMO X11PROBE OUTDIR
set -euo pipefail
DEMO=$1 PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"
command -v xrdb >/dev/null || fail "xrdb is missing (scripts/deps.sh test installs it)"
# What the short runs below report, from this run only.
: >"$OUT/others.log"

TITLE_RE='^Panel:\(Width=([0-9]+) ; Height=([0-9]+)\) $'

# The layout's rule: a value of the scaled design times the effective size
# (clamped at the scaled minimum of 840 by 520) over the start size.
scaled() {
  local v=$1 size=$2 min=$3 ref=$4
  ((size < min)) && size=$min
  echo $(((2 * v * size + ref) / (2 * ref)))
}

# edges WHAT X Y W H TOPLEFT BOTTOMRIGHT [TOPLEFT BOTTOMRIGHT]...: each
# ring of the control at X,Y (W by H) is two pixels deep, in its colours
# along the top-left and bottom-right, from the outside in.
edges() {
  local what=$1 x=$2 y=$3 w=$4 h=$5 d=0 i
  shift 5
  local points=()
  while (($#)); do
    for i in 0 1; do
      points+=($((x + d)) $((y + d)) "$1" $((x + d)) $((y + h / 2)) "$1"
        $((x + w - 1 - d)) $((y + h - 1 - d)) "$2" $((x + w / 2)) $((y + h - 1 - d)) "$2")
      d=$((d + 1))
    done
    shift 2
  done
  probe "$win" "$what at $x,$y ${w}x$h" "${points[@]}"
}

# check_layout W H: the panel, the bevel, the inner panel, the button and
# the label where the scaled layout puts them in a client area of W by H.
check_layout() {
  local w=$1 h=$2 n x20 y20 bs bx by px py pw ph
  x20=$(scaled 20 "$w" 840 870) y20=$(scaled 20 "$h" 520 600)
  bs=$(scaled 100 "$w" 840 870)
  bx=$(scaled 200 "$w" 840 870) by=$(scaled 100 "$h" 520 600)
  px=$x20 py=$(scaled 220 "$h" 520 600)
  pw=$(scaled 370 "$w" 840 870) ph=$(scaled 82 "$h" 520 600)
  edges "aligning panel" 0 0 "$w" "$h" FFFFFF 808080
  edges "bevel" "$x20" "$y20" "$bs" "$(scaled 100 "$h" 520 600)" 808080 FFFFFF
  probe "$win" "inside and beside the bevel" $((x20 + 2)) $((y20 + 50)) C0C0C0 \
    $((x20 - 1)) $((y20 + 50)) C0C0C0 $((x20 + 3)) $((y20 + 3)) C0C0C0
  edges "inner panel" "$px" "$py" "$pw" "$ph" FFFFFF 808080
  probe "$win" "inside the inner panel" $((px + 2)) $((py + 2)) C0C0C0
  # Focused: the dark outline, then the light and the grey ring, 2 each.
  edges "focused button" "$bx" "$by" 200 50 000000 000000 FFFFFF 000000 DFDFDF 808080
  probe "$win" "beside the button" $((bx - 1)) $((by + 25)) C0C0C0 $((bx + 200)) $((by + 25)) C0C0C0
  # The focus rectangle ten pixels inside, a band of two dotted rings.
  probe "$win" "focus rectangle" $((bx + 10)) $((by + 10)) 3F3F3F $((bx + 11)) $((by + 11)) 3F3F3F \
    $((bx + 12)) $((by + 12)) C0C0C0 $((bx + 9)) $((by + 9)) C0C0C0
  read -r n _ < <("$PROBE" dark "$win" $((bx + 12)) $((by + 12)) $((bx + 188)) $((by + 38)))
  ((n > 80)) || fail "button ${w}x$h: its caption shows $n dark pixels"
  # The label, 40 pixels above the inner panel at its left, in a 22-pixel font.
  read -r n _ < <("$PROBE" dark "$win" "$px" $((py - 40)) $((px + 70)) $((py - 16)))
  ((n > 60)) || fail "label ${w}x$h: its text shows $n dark pixels"
  read -r n _ < <("$PROBE" dark "$win" "$px" $((py - 40)) $((px + 70)) $((py - 31)))
  ((n > 10)) || fail "label ${w}x$h: the top of its capitals shows $n dark pixels, text too small"
  BUTTON_X=$bx BUTTON_Y=$by
}

# run_at_192 NAME [VAR=VALUE]...: the program with that environment on the
# server as it is, checked at 192 dpi, resized, clicked and closed.
run_at_192() {
  local name=$1 title
  shift
  env "$@" "$DEMO" >"$OUT/$name.log" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  win=$(wait_window "$pid" "$TITLE_RE")
  title=$(xdotool getwindowname "$win")
  [ "$title" = "Panel:(Width=870 ; Height=600) " ] || fail "$name: first title '$title'"
  wait_until 5 size_is "$win" 870 600 || fail "$name: client area $(client_size "$win")"
  wait_until 5 pixel_is "$win" 869 599 808080 || true
  "$PROBE" shot "$win" "$OUT/$name-start.png"
  check_layout 870 600
  for size in "1000 700" "600 400"; do
    read -r w h <<<"$size"
    xdotool windowsize "$win" "$w" "$h"
    wait_until 5 title_is "$win" "Panel:(Width=$w ; Height=$h) " ||
      fail "$name: after resizing to ${w}x$h the title is '$(xdotool getwindowname "$win")'"
    wait_until 5 pixel_is "$win" $((w - 1)) $((h - 1)) 808080 || true
    "$PROBE" shot "$win" "$OUT/$name-${w}x$h.png"
    check_layout "$w" "$h"
  done
  # The button puts back the scaled width from the definition.
  xdotool mousemove --window "$win" $((BUTTON_X + 100)) $((BUTTON_Y + 25)) click 1
  wait_until 5 title_is "$win" "Panel:(Width=870 ; Height=400) " ||
    fail "$name: after the click the title is '$(xdotool getwindowname "$win")'"
  size_is "$win" 870 400 || fail "$name: after the click the client area is $(client_size "$win")"
  wait_until 5 pixel_is "$win" 869 399 808080 || true
  check_layout 870 400
  "$PROBE" close "$win"
  wait_exit "$pid" 10
  [ "$EXIT_CODE" = 0 ] || fail "$name: closing ended the program with $EXIT_CODE"
  note "$name: 870x600 at 192 dpi, layout, resize and the button"
}

# first_title [VAR=VALUE]...: the title of a fresh program's window.
first_title() {
  env "$@" "$DEMO" >>"$OUT/others.log" 2>&1 &
  local p=$! w
  E2E_PIDS+=("$p")
  w=$(wait_window "$p" "$TITLE_RE")
  xdotool getwindowname "$w"
  "$PROBE" close "$w"
  wait_exit "$p" 10
}

# A screen of a dense laptop's proportions, which the scaled window at 386,
# 218 fits into when it grows.
XVFB_SCREEN=1920x1200 start_xvfb

# --- The desktop's resource ---------------------------------------------------
echo "Xft.dpi: 192" | xrdb -merge
[ "$(xrdb -query | sed -n 's/^Xft.dpi:[[:space:]]*//p')" = 192 ] || fail "xrdb did not set Xft.dpi"
run_at_192 xrdb
# The environment overrides the resource; a value that names no density is
# said to be wrong and the resource serves.
[ "$(first_title ALIGN_DPI=96)" = "Panel:(Width=435 ; Height=300) " ] ||
  fail "ALIGN_DPI=96 did not override Xft.dpi 192"
[ "$(first_title ALIGN_DPI=lots)" = "Panel:(Width=870 ; Height=600) " ] ||
  fail "a wrong ALIGN_DPI did not leave Xft.dpi to serve"
grep -q 'ALIGN_DPI="lots" is not a density' "$OUT/others.log" ||
  fail "a wrong ALIGN_DPI was not reported: $(cat "$OUT/others.log")"
# A resource that names no density is reported in the same words, and with
# the environment wrong too, the screen counts as 96.
echo "Xft.dpi: 19 2" | xrdb -merge
[ "$(first_title ALIGN_DPI=huge)" = "Panel:(Width=435 ; Height=300) " ] ||
  fail "with a wrong Xft.dpi and ALIGN_DPI the window is not 96 dpi"
for line in 'ALIGN_DPI="huge"' 'Xft.dpi="19 2"'; do
  grep -qxF "$line is not a density from 24 to 960 pixels per inch; ignored" "$OUT/others.log" ||
    fail "$line was not reported in one line: $(cat "$OUT/others.log")"
done

# --- No resource: the environment ---------------------------------------------
xrdb -remove
[ -z "$(xrdb -query)" ] || fail "xrdb did not remove the resources"
[ "$(first_title)" = "Panel:(Width=435 ; Height=300) " ] || fail "without Xft.dpi the window is not 96 dpi"
run_at_192 environment ALIGN_DPI=192

echo "PASS: density on Xvfb, through Xft.dpi and ALIGN_DPI"
