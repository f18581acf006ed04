# Sourced by the comparisons with the Qt controls anchor (compare-qt-edit.sh,
# compare-qt-list.sh): what both do before their rounds. Give it the
# script's name and the benchmark target of the project's side:
#
#   source "$(dirname "$0")/qt-controls-side.sh" compare-qt-list bench_listbox "$@"
#
# It changes to the project root, takes the anchor folder from the first
# argument (default ../shared/anchors/qt-controls), ROUNDS, BUILD_DIR,
# MIN_TIME and CORE from the environment (see the scripts' headers), builds
# both sides and leaves `rounds`, `build`, `min_time`, `CORE`, `ours` (the
# project's benchmark), `qt` (the Qt side), `out` (BUILD_DIR/NAME, made)
# and `results` (emptied) set.
qt_side_name=$1 qt_side_target=$2
shift 2
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

anchor="${1:-../shared/anchors/qt-controls}"
if [ ! -f "$anchor/qt_controls.cpp" ]; then
  echo "$qt_side_name: no Qt side in \"$anchor\" (give the folder with qt_controls.cpp)" >&2
  exit 2
fi
anchor="$(cd "$anchor" && pwd)"
rounds="${ROUNDS:-5}"
build="${BUILD_DIR:-build}"
min_time="${MIN_TIME:-0.3}"
cores=$(nproc)
if [ -z "${CORE:-}" ]; then
  if [ "$cores" -ge 16 ]; then CORE=$((8 + RANDOM % 8)); else CORE=$((RANDOM % cores)); fi
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target "$qt_side_target" >/dev/null
ours="$build/bench/$qt_side_target"
if ! cmake -S "$anchor" -B "$build/qt-controls" -DCMAKE_BUILD_TYPE=Release >"$build/qt-controls.log" 2>&1 ||
   ! cmake --build "$build/qt-controls" >>"$build/qt-controls.log" 2>&1; then
  echo "$qt_side_name: the Qt side did not build (see $build/qt-controls.log); it needs" >&2
  echo "Qt 6 Widgets from Debian's qt6-base-dev: apt-get install -y qt6-base-dev" >&2
  exit 1
fi
qt="$build/qt-controls/qt_controls"

out="$build/$qt_side_name"
mkdir -p "$out"
results="$out/results.txt"
: >"$results"
