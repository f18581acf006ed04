#!/usr/bin/env bash
# The re-layout comparison with Qt 6 Widgets in one run. It builds the
# project's bench_relayout and the Qt side (qt_side, from the anchor's
# sources), runs both on the same scene process by process, pinned to the
# same core, for several interleaved rounds, and prints for each figure both
# sides and their ratio round by round, then the median and the spread
# (min-max) of each. The ratio is taken round by round because a shared
# machine changes a pinned core's speed within minutes: a single absolute
# figure says little, the ratio of two runs a few seconds apart says more.
#
# Usage: bench/compare-qt.sh [ANCHOR_DIR]
#   ANCHOR_DIR  the Qt side's sources; default ../shared/anchors/qt-relayout,
#               relative to the project root
# Environment:
#   ROUNDS     rounds (default 5)
#   CORE       the core both sides are pinned to (default one of 8-15 at
#              random, or of all cores on a machine with fewer than 16)
#   BUILD_DIR  the project's build folder (default build; configured here
#              when it is not); the Qt side builds in BUILD_DIR/qt-relayout
#              and the raw results go to BUILD_DIR/compare-qt
#   PASSES     passes of one timed sequence on the Qt side (default 20)
#   MIN_TIME   seconds of timed work per figure on the project's side
#              (default 0.2)
#
# The Qt side needs Debian's qt6-base-dev (apt-get install -y qt6-base-dev),
# which this script does not install: Qt is an instrument of measurement,
# never a dependency of the project, its build or its tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

anchor="${1:-../shared/anchors/qt-relayout}"
if [ ! -f "$anchor/qt_side.cpp" ]; then
  echo "compare-qt: no Qt side in \"$anchor\" (give the folder with qt_side.cpp)" >&2
  exit 2
fi
anchor="$(cd "$anchor" && pwd)"
rounds="${ROUNDS:-5}"
build="${BUILD_DIR:-build}"
passes="${PASSES:-20}"
min_time="${MIN_TIME:-0.2}"
cores=$(nproc)
if [ -z "${CORE:-}" ]; then
  if [ "$cores" -ge 16 ]; then CORE=$((8 + RANDOM % 8)); else CORE=$((RANDOM % cores)); fi
fi

# --- Building both sides --------------------------------------------------
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_relayout >/dev/null
ours="$build/bench/bench_relayout"

if ! cmake -S "$anchor" -B "$build/qt-relayout" -DCMAKE_BUILD_TYPE=Release >"$build/qt-relayout.log" 2>&1 ||
   ! cmake --build "$build/qt-relayout" >>"$build/qt-relayout.log" 2>&1; then
  echo "compare-qt: the Qt side did not build (see $build/qt-relayout.log). It needs Qt 6" >&2
  echo "Widgets from Debian's qt6-base-dev: apt-get install -y qt6-base-dev" >&2
  exit 1
fi
qt="$build/qt-relayout/qt_side"

# --- Running the rounds ---------------------------------------------------
out="$build/compare-qt"
mkdir -p "$out"
results="$out/results.txt"
: >"$results"

run_qt() {  # round, figure group, qt_side arguments...
  local round=$1 group=$2
  shift 2
  QT_QPA_PLATFORM=offscreen taskset -c "$CORE" "$qt" "$@" 2>/dev/null >"$out/qt-$group-$round.txt"
  # Lines of key=value fields, one per size.
  awk -v r="$round" '{
      delete f
      for (i = 1; i <= NF; ++i) { split($i, kv, "="); if (kv[2] != "") f[kv[1]] = kv[2] }
      n = f["N"]
      if ($2 == "build") {
        print r, "qt", "build_ms", n, f["create_ms_median"] + f["destroy_ms_median"]
      } else if ($2 == "mem") {
        print r, "qt", "shown_b_child", n, f["shown_b_child"]
      } else {
        print r, "qt", f["mode"] "_ns_child", n, f["ns_child_median"]
        print r, "qt", f["mode"] "_ms_pass", n, f["us_pass_median"] / 1000
        print r, "qt", "moved_per_pass", n, f["moved_per_pass"]
        print r, "qt", "resized_per_pass", n, f["resized_per_pass"]
      }
    }' "$out/qt-$group-$round.txt" >>"$results"
}

run_ours() {  # round, figure group, benchmark filter
  local round=$1 group=$2 filter=$3
  taskset -c "$CORE" "$ours" --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
    --benchmark_format=json 2>/dev/null >"$out/ours-$group-$round.json"
  # The library writes one key a line; a benchmark's entry starts with its
  # name (BM_Relayout/flushed/alt/273/manual_time, BM_Build/1000/manual_time).
  awk -v r="$round" '
    function num(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
    function flush() {
      if (name == "") return
      if (error != "" && error != "false") { print "compare-qt: " name " failed" > "/dev/stderr"; exit 1 }
      split(name, p, "/")
      if (p[1] == "BM_Relayout") {
        n = p[4]
        print r, "ours", p[2] "_ns_child", n, v["ns_per_child"]
        print r, "ours", p[2] "_ms_pass", n, v["real_time"] / 1000
        print r, "ours", "moved_per_pass", n, v["moved_per_pass"]
        print r, "ours", "resized_per_pass", n, v["resized_per_pass"]
      } else if (p[1] == "BM_ArithmeticFloor") {
        print r, "ours", "floor_ns_child", p[3], v["ns_per_child"]
      } else if (p[1] == "BM_Build") {
        print r, "ours", "build_ms", p[2], v["real_time"]
      } else if (p[1] == "BM_Memory") {
        print r, "ours", "shown_b_child", p[2], v["shown_b_child"]
        print r, "ours", "heap_b_child", p[2], v["heap_b_child"]
      }
      name = ""; error = ""; delete v
    }
    /^ *"name": / { flush(); name = num($0) }
    /^ *"error_occurred": / { error = num($0) }
    /^ *"[a-z_]+": [-0-9.e+]+,?$/ { line = $0; key = $0; sub(/^ *"/, "", key); sub(/".*/, "", key); v[key] = num(line) }
    END { flush() }' "$out/ours-$group-$round.json" >>"$results"
}

# Both sides of one group of figures, in turn; odd rounds start with Qt,
# even rounds with the project, so that a drift of the core's speed within
# a round does not always favour the same side.
pair() {  # round, group, filter for ours, qt_side arguments...
  local round=$1 group=$2 filter=$3
  shift 3
  if [ $((round % 2)) -eq 1 ]; then
    run_qt "$round" "$group" "$@"
    run_ours "$round" "$group" "$filter"
  else
    run_ours "$round" "$group" "$filter"
    run_qt "$round" "$group" "$@"
  fi
}

echo "compare-qt: $rounds rounds on core $CORE; raw results in $out"
for ((r = 1; r <= rounds; ++r)); do
  echo "  round $r of $rounds" >&2
  pair "$r" flushed '^BM_(Relayout/flushed|ArithmeticFloor)/alt/(273|2730)/' \
    --seq alt --mode flushed --n 273,2730 --passes "$passes" --budget 0.3 --min-samples 3
  pair "$r" paint '^BM_Relayout/paint/alt/2730/' \
    --seq alt --mode paint --n 2730 --passes "$passes" --budget 0.3 --min-samples 3
  pair "$r" build '^BM_Build/' --build --n 273,1000,2730
  pair "$r" mem '^BM_Memory/' --mem --n 2730
done

# --- The report -----------------------------------------------------------
awk -v rounds="$rounds" '
  { val[$1, $2, $3, $4] = $5 }
  function sortv(a, n,    i, j, t) {
    for (i = 2; i <= n; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
  }
  function median(a, n) { sortv(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  function stat(a, n, fmt,    m) {
    m = median(a, n)
    return sprintf(fmt " (" fmt "-" fmt ")", m, a[1], a[n])
  }
  # One figure: a side or two and the ratio of the first over the second,
  # taken round by round. With "-" as the second side, the first alone.
  function figure(title, s1, f1, n1, s2, f2, n2, fmt, rfmt,    r, a, b, q, k, h1, h2) {
    k = 0
    for (r = 1; r <= rounds; ++r) {
      if (!((r, s1, f1, n1) in val) || (s2 != "-" && !((r, s2, f2, n2) in val))) continue
      ++k
      a[k] = val[r, s1, f1, n1]
      if (s2 != "-") { b[k] = val[r, s2, f2, n2]; q[k] = b[k] > 0 ? a[k] / b[k] : 0 }
    }
    printf "\n%s\n", title
    if (k == 0) { print "  (no results)"; return }
    h1 = s1 == s2 || s2 == "-" ? f1 "/" n1 : s1
    h2 = s1 == s2 ? f2 "/" n2 : s2
    if (s2 == "-") {
      printf "  %-8s %-24s\n", "round", h1
      for (r = 1; r <= k; ++r) printf "  %-8d " fmt "\n", r, a[r]
      printf "  %-8s %-24s\n", "median", stat(a, k, fmt)
      return
    }
    printf "  %-8s %-24s %-24s %-24s\n", "round", h1, h2, "ratio"
    for (r = 1; r <= k; ++r) printf "  %-8d %-24s %-24s %-24s\n", r, sprintf(fmt, a[r]), sprintf(fmt, b[r]), sprintf(rfmt, q[r])
    printf "  %-8s %-24s %-24s %-24s\n", "median", stat(a, k, fmt), stat(b, k, fmt), stat(q, k, rfmt)
  }
  END {
    print "Ratios are qt over ours (how many times the project is faster or smaller), or, for"
    print "the project alone, the first figure over the second; each median comes with its"
    print "spread (min-max) over the rounds."
    figure("Re-layout, shown form, event loop untimed between passes, 273 children: ns per child", \
           "qt", "flushed_ns_child", 273, "ours", "flushed_ns_child", 273, "%.1f", "%.2f")
    figure("Re-layout, shown form, event loop untimed between passes, 2730 children: ns per child", \
           "qt", "flushed_ns_child", 2730, "ours", "flushed_ns_child", 2730, "%.1f", "%.2f")
    figure("Re-layout plus repaint, 2730 children, 1280x1024: ns per child", \
           "qt", "paint_ns_child", 2730, "ours", "paint_ns_child", 2730, "%.1f", "%.2f")
    figure("Re-layout plus repaint, 2730 children, 1280x1024: ms per frame", \
           "qt", "paint_ms_pass", 2730, "ours", "paint_ms_pass", 2730, "%.3f", "%.2f")
    figure("Building plus destroying 273 children: ms", \
           "qt", "build_ms", 273, "ours", "build_ms", 273, "%.3f", "%.2f")
    figure("Building plus destroying 1000 children: ms", \
           "qt", "build_ms", 1000, "ours", "build_ms", 1000, "%.3f", "%.2f")
    figure("Building plus destroying 2730 children: ms", \
           "qt", "build_ms", 2730, "ours", "build_ms", 2730, "%.3f", "%.2f")
    figure("Memory per shown child, 2730 children (resident): bytes", \
           "qt", "shown_b_child", 2730, "ours", "shown_b_child", 2730, "%.0f", "%.2f")
    figure("Ours: re-layout over its arithmetic floor, 2730 children (ns per child)", \
           "ours", "flushed_ns_child", 2730, "ours", "floor_ns_child", 2730, "%.1f", "%.2f")
    figure("Ours: re-layout pass time, t(2730)/t(273) (ms per pass)", \
           "ours", "flushed_ms_pass", 2730, "ours", "flushed_ms_pass", 273, "%.4f", "%.2f")
    figure("Ours: building plus destroying, t(2730)/t(273) (ms)", \
           "ours", "build_ms", 2730, "ours", "build_ms", 273, "%.3f", "%.2f")
    figure("Ours: memory per shown child in the heap, 2730 children: bytes", \
           "ours", "heap_b_child", 2730, "-", "", "", "%.0f", "")
    printf "\nThe same work on both sides (children per pass, last round):\n"
    printf "  %-8s %-8s %-10s %-10s\n", "side", "N", "moved", "resized"
    for (n = 273; n <= 2730; n *= 10)
      for (s = 0; s < 2; ++s) {
        side = s ? "ours" : "qt"
        printf "  %-8s %-8d %-10.1f %-10.1f\n", side, n, val[rounds, side, "moved_per_pass", n], \
               val[rounds, side, "resized_per_pass", n]
      }
  }' "$results"
