#!/usr/bin/env bash
# Start-up and memory of the real window, on a virtual X server of its own:
# the time from starting the process to its first frame on screen, for
# aligndemo and for the least a program can do (a window opened with Xlib
# directly and filled once), measured the same way in the same run; and the
# demo's resident memory (VmRSS) right after its first frame. Prints the
# median of several runs of each and the ratio.
#
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (default: build, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-7}
DEMO=$BUILD/src/demo/aligndemo
PROBE=$BUILD/tests/e2e/x11probe
for f in "$DEMO" "$PROBE"; do
  [ -x "$f" ] || { echo "startup.sh: $f is missing; build it first" >&2; exit 1; }
done
OUT=$(mktemp -d)
source tests/e2e/lib.sh
trap 'e2e_cleanup; rm -rf "$OUT"' EXIT
start_xvfb >/dev/null

# The window's centre shows the button face colour in both programs once
# they have painted.
measure() {
  local label=$1
  shift
  local times=() rss=() i
  "$PROBE" firstframe C0C0C0 "$@" >/dev/null 2>&1 # warm the file cache
  for ((i = 0; i < RUNS; i++)); do
    local out
    out=$("$PROBE" firstframe C0C0C0 "$@" 2>/dev/null)
    times+=("$(awk '/^first_frame_ms/ {print $2}' <<<"$out")")
    rss+=("$(awk '/^rss_kib/ {print $2}' <<<"$out")")
  done
  MEDIAN_MS=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  MEDIAN_RSS=$(printf '%s\n' "${rss[@]}" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  printf '%-22s first frame %7.1f ms   VmRSS %6d KiB   (median of %d; all: %s ms)\n' \
    "$label" "$MEDIAN_MS" "$MEDIAN_RSS" "$RUNS" "${times[*]}"
}

measure "Xlib minimal window" "$PROBE" minimal
base=$MEDIAN_MS
measure "aligndemo" "$DEMO"
awk -v a="$MEDIAN_MS" -v b="$base" 'BEGIN {printf "ratio aligndemo / Xlib: %.2f (target: at most 2)\n", a / b}'
