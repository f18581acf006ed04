#!/usr/bin/env bash
# Resize latency of the real window, on a virtual X server of its own: the
# time from a resize request to the new frame on the screen, measured from
# outside by x11probe (resizetime), which resizes the demo's window between
# W x H and a size 10 pixels smaller by turns and waits each time until the
# window's bottom-right pixel shows the aligning panel's edge (808080) at
# the new size. Prints the median and the spread for each size asked for;
# with the program's own probe (ALIGN_RESIZE_PROBE, the time from the
# Resized event to the end of its present), also the median of that.
#
# Usage: bench/resize.sh [BUILD_DIR] [ROUNDS] [WxH ...]
#        (default: build, 25, 1280x1024 3840x2160)
# Pin it to one core for steadier figures: taskset -c K bench/resize.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
ROUNDS=${2:-25}
shift $(($# > 2 ? 2 : $#))
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1280x1024 3840x2160)
DEMO=$BUILD/src/demo/aligndemo
PROBE=$BUILD/tests/e2e/x11probe
for f in "$DEMO" "$PROBE"; do
  [ -x "$f" ] || { echo "resize.sh: $f is missing; build it first" >&2; exit 1; }
done
OUT=$(mktemp -d)
source tests/e2e/lib.sh
trap 'e2e_cleanup; rm -rf "$OUT"' EXIT

# One screen large enough for the largest size, so that every pixel the
# probe reads lies on it.
maxw=0 maxh=0
for s in "${SIZES[@]}"; do
  w=${s%x*} h=${s#*x}
  ((w > maxw)) && maxw=$w
  ((h > maxh)) && maxh=$h
done
XVFB_SCREEN=${maxw}x${maxh} start_xvfb >/dev/null

ALIGN_RESIZE_PROBE=1 "$DEMO" >"$OUT/demo.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Panel:')
for s in "${SIZES[@]}"; do
  w=${s%x*} h=${s#*x}
  # Once to the size, outside the measurement: the first frame there may
  # have to be allocated, which later resizes of a drag do not repeat.
  "$PROBE" resizetime "$win" "$w" "$h" $((w - 10)) $((h - 10)) 1 808080 >/dev/null
  seen=$(wc -l <"$OUT/demo.log")
  "$PROBE" resizetime "$win" "$w" "$h" $((w - 10)) $((h - 10)) "$ROUNDS" 808080 >"$OUT/times"
  awk '/^resize_us/ {print $4}' "$OUT/times" | sort -g | awk -v size="$s" '
    {t[NR] = $1}
    END {
      printf "%-10s resize to frame: median %7.0f us   min %7.0f   p90 %7.0f   max %7.0f   (%d resizes)\n",
        size, t[int((NR + 1) / 2)], t[1], t[int(NR * 0.9 + 0.5)], t[NR], NR
    }'
  # Programs built before the probe existed print none of its lines.
  tail -n +$((seen + 1)) "$OUT/demo.log" | awk '/^resize_present_us/ {print $4}' | sort -g |
    awk -v size="$s" '{t[NR] = $1}
      END {
        if (NR > 0)
          printf "%-10s in the program, Resized to presented: median %7.0f us   min %7.0f   max %7.0f\n",
            size, t[int((NR + 1) / 2)], t[1], t[NR]
      }'
done
