#!/usr/bin/env bash
# The list box beside Qt 6 Widgets' QListWidget and QListView (on a
# QStringListModel) in one run: a million items put in (QListWidget's
# addItems and the model's setStringList against the list box's adds in one
# batch), the first paint after it, a repaint of the whole list at 100 and
# 1,000,000 items, a page's scroll at 1,000,000, and the memory per item.
# Both sides run process by process, pinned to the same core, in
# interleaved rounds (odd rounds Qt first, even rounds ours first); the
# script prints both sides and their ratio (qt over ours) round by round,
# then the median and the spread (min-max) of each.
#
# Usage: bench/compare-qt-list.sh [ANCHOR_DIR]
#   ANCHOR_DIR  the Qt side's sources (the folder with qt_controls.cpp);
#               default ../shared/anchors/qt-controls, relative to the
#               project root
# Environment:
#   ROUNDS     rounds (default 5)
#   CORE       the core both sides are pinned to (default one of 8-15 at
#              random, or of all cores on a machine with fewer than 16)
#   BUILD_DIR  the project's build folder (default build); the Qt side
#              builds in BUILD_DIR/qt-controls, raw results go to
#              BUILD_DIR/compare-qt-list
#   MIN_TIME   seconds of timed work per figure on the project's side
#              (default 0.3)
#
# The Qt side needs Debian's qt6-base-dev, which this script does not
# install: Qt is an instrument of measurement, never a dependency.
set -euo pipefail
source "$(dirname "$0")/qt-controls-side.sh" compare-qt-list bench_listbox "$@"

# One line of key=value fields from the Qt side; `field` names the value
# taken (the median, or one of the details), in ms (us figures divided).
run_qt() {  # round, figure, field, case and its options...
  local round=$1 figure=$2 field=$3
  shift 3
  QT_QPA_PLATFORM=offscreen taskset -c "$CORE" "$qt" --case "$@" 2>/dev/null >"$out/qt-$figure-$round.txt"
  awk -v r="$round" -v f="$figure" -v k="$field" '{
      for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
      x = v[k]
      if (k == "median" && v["unit"] == "us") x = x / 1000
      print r, "qt", f, x
    }' "$out/qt-$figure-$round.txt" >>"$results"
}

# Our figure: the real time of the benchmark, in ms, or one of its
# counters.
run_ours() {  # round, figure, benchmark filter, counter (empty: the time)
  local round=$1 figure=$2 filter=$3 counter=${4:-}
  taskset -c "$CORE" "$ours" --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
    --benchmark_format=json 2>/dev/null >"$out/ours-$figure-$round.json"
  awk -v r="$round" -v f="$figure" -v c="$counter" '
    /"error_occurred": true/ { print "compare-qt-list: " f " failed" > "/dev/stderr"; exit 1 }
    /"real_time":/ { t = $2; sub(/,$/, "", t) }
    /"time_unit":/ { u = $2; gsub(/[",]/, "", u) }
    c != "" && $1 == "\"" c "\":" { x = $2; sub(/,$/, "", x) }
    END {
      if (c != "") print r, "ours", f, x
      else print r, "ours", f, u == "us" ? t / 1000 : t
    }' "$out/ours-$figure-$round.json" >>"$results"
}

pair() {  # round, figure, our filter, our counter, Qt field, Qt case...
  local round=$1 figure=$2 filter=$3 counter=$4 field=$5
  shift 5
  if [ $((round % 2)) -eq 1 ]; then
    run_qt "$round" "$figure" "$field" "$@"; run_ours "$round" "$figure" "$filter" "$counter"
  else
    run_ours "$round" "$figure" "$filter" "$counter"; run_qt "$round" "$figure" "$field" "$@"
  fi
}

echo "compare-qt-list: $rounds rounds on core $CORE; raw results in $out"
m=1000000
for ((r = 1; r <= rounds; ++r)); do
  echo "  round $r of $rounds" >&2
  pair "$r" fill_widget '^BM_ListFill/' fill_ms median list_fill --kind widget --n $m
  pair "$r" fill_model '^BM_ListFill/' fill_ms median list_fill --kind model --n $m
  pair "$r" first_widget '^BM_ListFill/' '' total_ms list_fill --kind widget --n $m
  pair "$r" first_model '^BM_ListFill/' '' total_ms list_fill --kind model --n $m
  pair "$r" paint_100 '^BM_ListPaint/100/' '' median list_paint --kind widget --n 100
  pair "$r" paint_1m '^BM_ListPaint/1000000/' '' median list_paint --kind widget --n $m
  pair "$r" scroll_1m '^BM_ListScroll/' '' median list_scroll --kind widget --n $m
  pair "$r" memory_widget '^BM_ListMemory/plain' rss_b_per_item b_per_item list_fill --kind widget --n $m
  pair "$r" memory_model '^BM_ListMemory/plain' rss_b_per_item b_per_item list_fill --kind model --n $m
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
    for (r = 1; r <= k; ++r) printf "  %-8d %-26s %-26s %-22s\n", r, sprintf(fmt, a[r]), sprintf(fmt, b[r]), sprintf("%.2f", q[r])
    printf "  %-8s %-26s %-26s %-22s\n", "median", stat(a, k, fmt), stat(b, k, fmt), stat(q, k, "%.2f")
  }
  END {
    print "Ratios are qt over ours (how many times the project is faster or smaller); each"
    print "median comes with its spread (min-max) over the rounds."
    figure("A million items put in: QListWidget::addItems / our adds in one batch (ms)", "fill_widget", "%.2f")
    figure("A million items put in: QStringListModel::setStringList / our adds (ms)", "fill_model", "%.3f")
    figure("Put in and painted first: QListWidget / ours (ms)", "first_widget", "%.1f")
    figure("Put in and painted first: QListView on the model / ours (ms)", "first_model", "%.1f")
    figure("Repaint of the whole list, 100 items (ms)", "paint_100", "%.4f")
    figure("Repaint of the whole list, 1,000,000 items (ms)", "paint_1m", "%.4f")
    figure("A page down, 1,000,000 items (ms)", "scroll_1m", "%.4f")
    figure("Memory per item, the strings included: QListWidget / ours, resident (B)", "memory_widget", "%.1f")
    figure("Memory per item, the strings included: QListView + model / ours, resident (B)", "memory_model", "%.1f")
  }' "$results"
