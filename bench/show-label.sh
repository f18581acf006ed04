#!/usr/bin/env bash
# formview show of a form with one word-wrapped label of a long caption, on
# a virtual X server of its own: for each number of words (one to seven
# random letters each, a space apart: about five bytes a word), the time
# from starting the process to its window on the screen, to the caption's
# first text in the window, and from a SIGTERM sent as soon as that text
# shows to the end of the process. Prints the median of RUNS runs of each.
#
# Usage: bench/show-label.sh [BUILD_DIR] [WORDS...]
#        (default: build, 25000 50000 100000 200000 1000000; RUNS=3; the
#        environment variable FORMVIEW names another formview to measure)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
shift || true
COUNTS=("$@")
((${#COUNTS[@]})) || COUNTS=(25000 50000 100000 200000 1000000)
RUNS=${RUNS:-3}
TOOL=${FORMVIEW:-$BUILD/tools/formview}
PROBE=$BUILD/tests/e2e/x11probe
for f in "$TOOL" "$PROBE"; do
  [ -x "$f" ] || { echo "show-label.sh: $f is missing; build it first" >&2; exit 1; }
done
OUT=$(mktemp -d)
source tests/e2e/lib.sh
trap 'e2e_cleanup; rm -rf "$OUT"' EXIT
start_xvfb >/dev/null

# form WORDS FILE: the form, its caption in pieces of 200 bytes joined
# with "+", as a form designer writes a long string; the caption's length
# in bytes goes to FILE.bytes.
form() {
  awk -v n="$1" -v bytes="$2.bytes" 'BEGIN {
    srand(1)
    print "object BigForm: TForm\n  Width = 640\n  Height = 480\n  Caption = '\''Big'\''"
    print "  object Big: TLabel\n    Left = 8\n    Top = 8\n    Width = 600\n    Height = 400"
    print "    WordWrap = True\n    Caption ="
    text = ""
    total = 0
    for (i = 0; i < n; i++) {
      if (i > 0) { text = text " "; total++ }
      len = 1 + int(rand() * 7)
      for (j = 0; j < len; j++) text = text sprintf("%c", 97 + int(rand() * 26))
      total += len
      if (length(text) >= 200) { pieces[p++] = substr(text, 1, 200); text = substr(text, 201) }
    }
    if (text != "") pieces[p++] = text
    for (k = 0; k < p; k++) printf "      '\''%s'\''%s\n", pieces[k], k + 1 < p ? " +" : ""
    print "  end\nend"
    print total >bytes
  }' >"$2"
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}

# text_shows WINDOW: dark pixels in the label's first lines.
text_shows() {
  local n
  read -r n _ < <("$PROBE" dark "$1" 8 8 608 60 2>/dev/null) || return 1
  ((n > 0))
}

printf '%9s %9s %14s %14s %14s\n' words bytes "window ms" "text ms" "SIGTERM ms"
for count in "${COUNTS[@]}"; do
  form "$count" "$OUT/label.dfm"
  windows=() texts=() terms=()
  for ((run = 0; run < RUNS; run++)); do
    start=$(now_ms)
    "$TOOL" show "$OUT/label.dfm" >"$OUT/show.log" 2>&1 &
    pid=$!
    E2E_PIDS+=("$pid")
    wait_until 120 window_of "$pid" '^Big$' || fail "no window of formview (see $OUT/show.log)"
    windows+=($(($(now_ms) - start)))
    win=$(window_of "$pid" '^Big$')
    wait_until 120 text_shows "$win" || fail "the caption does not show"
    texts+=($(($(now_ms) - start)))
    term=$(now_ms)
    kill -TERM "$pid"
    wait_until 120 ended "$pid" || fail "formview did not end on SIGTERM"
    terms+=($(($(now_ms) - term)))
    wait "$pid" 2>/dev/null || true
  done
  printf '%9d %9d %14s %14s %14s\n' "$count" \
    "$(cat "$OUT/label.dfm.bytes")" \
    "$(median "${windows[@]}")" "$(median "${texts[@]}")" "$(median "${terms[@]}")"
done
