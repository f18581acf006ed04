#!/usr/bin/env bash
# The clipboard's large transfers on a virtual X server of their own: a
# paste of 8 MiB that xclip holds (the program's own time for the get, in
# parts, repair included) and a copy of 32 MiB that xclip reads (xclip's
# whole run, from its start to the last byte in its output file, and the
# program's time for the set), beside xclip pasting the same 8 MiB from
# xclip for scale. Prints the median of several runs of each.
#
# Usage: bench/clipboard.sh [BUILD_DIR] [RUNS]   (default: build, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-7}
PROGRAM=$BUILD/tests/e2e/e2e_clipwin
PROBE=$BUILD/tests/e2e/x11probe
for f in "$PROGRAM" "$PROBE"; do
  [ -x "$f" ] || { echo "clipboard.sh: $f is missing; build it first" >&2; exit 1; }
done
command -v xclip >/dev/null || { echo "clipboard.sh: xclip is missing (scripts/deps.sh test)" >&2; exit 1; }
OUT=$(mktemp -d)
source tests/e2e/lib.sh
trap 'e2e_cleanup; rm -rf "$OUT"' EXIT
start_xvfb >/dev/null
DIR=$OUT/files
mkdir -p "$DIR"
: >"$DIR/log"
"$PROGRAM" "$DIR" >"$OUT/program.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Clip 0$')
keys=0
press() {
  xdotool windowfocus --sync "$win"
  xdotool key "$1"
  keys=$((keys + 1))
  wait_until 30 title_is "$win" "Clip $keys" || fail "the program did not handle key $keys"
  read -r _ _ STATUS _ MS _ < <(sed -n "${keys}p" "$DIR/log")
  [ "$STATUS" = ok ] || fail "key $1 gave $STATUS"
}
median() {
  printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}

line='Grüße, 世界 👍🏽 — the quick brown fox jumps over the'
{ yes "$line" || true; } | head -n $(((8 << 20) / 64)) >"$OUT/big8"
for i in 1 2 3 4; do cat "$OUT/big8"; done >"$OUT/big32"

paste=() copy=() set=() xx=()
for ((r = 0; r < RUNS; r++)); do
  before=$("$PROBE" selowner CLIPBOARD)
  xclip -i -selection clipboard -quiet <"$OUT/big8" >/dev/null 2>&1 &
  holder=$!
  E2E_PIDS+=("$holder")
  wait_until 10 eval '[ "$("$PROBE" selowner CLIPBOARD)" != "$before" ]' || fail "xclip did not take the CLIPBOARD"
  start=$(now_ms)
  xclip -o -selection clipboard >"$OUT/got"
  xx+=($(($(now_ms) - start)))
  press v
  cmp -s "$OUT/big8" "$DIR/out" || fail "the paste of 8 MiB differs"
  paste+=("$MS")
  cp "$OUT/big32" "$DIR/in"
  press c
  set+=("$MS")
  start=$(now_ms)
  xclip -o -selection clipboard >"$OUT/got"
  copy+=($(($(now_ms) - start)))
  cmp -s "$OUT/big32" "$OUT/got" || fail "the copy of 32 MiB differs"
done
printf 'paste of 8 MiB from xclip (program'"'"'s get)  %5d ms   (median of %d; all: %s)\n' \
  "$(median "${paste[@]}")" "$RUNS" "${paste[*]}"
printf 'copy of 32 MiB read by xclip -o          %5d ms   (median of %d; all: %s)\n' \
  "$(median "${copy[@]}")" "$RUNS" "${copy[*]}"
printf 'the program'"'"'s set of those 32 MiB         %5d ms   (median of %d; all: %s)\n' \
  "$(median "${set[@]}")" "$RUNS" "${set[*]}"
printf 'for scale: 8 MiB xclip -o from xclip -i   %5d ms   (median of %d; all: %s)\n' \
  "$(median "${xx[@]}")" "$RUNS" "${xx[*]}"
