#!/usr/bin/env bash
# The edit control beside Qt 6 Widgets' QLineEdit in one run: a keystroke
# into an empty line, one at the end of 100,000 characters, and a paste of
# 1 MiB, each on a shown form with the event loop run until idle. Both
# sides run process by process, pinned to the same core, in interleaved
# rounds (odd rounds Qt first, even rounds ours first); the script prints
# both sides and their ratio (qt over ours) round by round, then the median
# and the spread (min-max) of each.
#
# Usage: bench/compare-qt-edit.sh [ANCHOR_DIR]
#   ANCHOR_DIR  the Qt side's sources (the folder with qt_controls.cpp);
#               default ../shared/anchors/qt-controls, relative to the
#               project root
# Environment:
#   ROUNDS     rounds (default 5)
#   CORE       the core both sides are pinned to (default one of 8-15 at
#              random, or of all cores on a machine with fewer than 16)
#   BUILD_DIR  the project's build folder (default build); the Qt side
#              builds in BUILD_DIR/qt-controls, raw results go to
#              BUILD_DIR/compare-qt-edit
#   MIN_TIME   seconds of timed work per figure on the project's side
#              (default 0.3)
#
# The Qt side needs Debian's qt6-base-dev, which this script does not
# install: Qt is an instrument of measurement, never a dependency.
set -euo pipefail
source "$(dirname "$0")/qt-controls-side.sh" compare-qt-edit bench_edit "$@"

run_qt() {  # round, figure, case
  local round=$1 figure=$2 case=$3
  QT_QPA_PLATFORM=offscreen taskset -c "$CORE" "$qt" --case "$case" 2>/dev/null >"$out/qt-$figure-$round.txt"
  # One line of key=value fields; keys in us, pastes in ms, both as ms here.
  awk -v r="$round" -v f="$figure" '{
      for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
      print r, "qt", f, v["unit"] == "us" ? v["median"] / 1000 : v["median"]
    }' "$out/qt-$figure-$round.txt" >>"$results"
}

run_ours() {  # round, figure, benchmark filter
  local round=$1 figure=$2 filter=$3
  taskset -c "$CORE" "$ours" --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
    --benchmark_format=json 2>/dev/null >"$out/ours-$figure-$round.json"
  awk -v r="$round" -v f="$figure" '
    /"error_occurred": true/ { print "compare-qt-edit: " f " failed" > "/dev/stderr"; exit 1 }
    /"real_time":/ { t = $2; sub(/,$/, "", t) }
    /"time_unit":/ { u = $2; gsub(/[",]/, "", u) }
    END { print r, "ours", f, u == "us" ? t / 1000 : t }' "$out/ours-$figure-$round.json" >>"$results"
}

pair() {  # round, figure, filter for ours, Qt case
  if [ $(($1 % 2)) -eq 1 ]; then
    run_qt "$1" "$2" "$4"; run_ours "$1" "$2" "$3"
  else
    run_ours "$1" "$2" "$3"; run_qt "$1" "$2" "$4"
  fi
}

echo "compare-qt-edit: $rounds rounds on core $CORE; raw results in $out"
for ((r = 1; r <= rounds; ++r)); do
  echo "  round $r of $rounds" >&2
  pair "$r" key_empty '^BM_EditKey/empty/' le_key_empty
  pair "$r" key_100k '^BM_EditKey/100k/' le_key_100k
  pair "$r" paste '^BM_EditPaste' le_paste
done

awk -v rounds="$rounds" '
  { val[$1, $2, $3] = $4 }
  function sortv(a, n,    i, j, t) {
    for (i = 2; i <= n; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
  }
  function stat(a, n, fmt,    m) {
    sortv(a, n); m = n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    return sprintf(fmt " (" fmt "-" fmt ")", m, a[1], a[n])
  }
  function figure(title, f, fmt,    r, k, a, b, q) {
    k = 0
    for (r = 1; r <= rounds; ++r) {
      if (!((r, "qt", f) in val) || !((r, "ours", f) in val)) continue
      ++k; a[k] = val[r, "qt", f]; b[k] = val[r, "ours", f]; q[k] = b[k] > 0 ? a[k] / b[k] : 0
    }
    printf "\n%s\n", title
    if (k == 0) { print "  (no results)"; return }
    printf "  %-8s %-26s %-26s %-22s\n", "round", "qt", "ours", "ratio"
    for (r = 1; r <= k; ++r) printf "  %-8d %-26s %-26s %-22s\n", r, sprintf(fmt, a[r]), sprintf(fmt, b[r]), sprintf("%.1f", q[r])
    printf "  %-8s %-26s %-26s %-22s\n", "median", stat(a, k, fmt), stat(b, k, fmt), stat(q, k, "%.1f")
  }
  END {
    print "Ratios are qt over ours (how many times the project is faster); each median"
    print "comes with its spread (min-max) over the rounds."
    figure("Keystroke into an empty line (ms)", "key_empty", "%.4f")
    figure("Keystroke at the end of 100,000 characters (ms)", "key_100k", "%.4f")
    figure("Paste of 1 MiB (ms)", "paste", "%.2f")
  }' "$results"
