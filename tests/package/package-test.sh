#!/usr/bin/env bash
# The package as another project meets it: this build installed into a
# fresh temporary prefix, the example consumer (examples/panel-consumer)
# configured against it with find_package, built and run headless; and the
# same consumer with the library's sources added through add_subdirectory.
# Each consumer must print its bounds and end with 0.
#
# Usage: package-test.sh install|subdirectory SOURCE_DIR BUILD_DIR WORK_DIR CXX [CXXFLAGS]
# CXX and CXXFLAGS are this build's compiler and the flags its libraries need
# in whatever links them (the sanitizers' in a sanitizer build).
set -euo pipefail
mode=$1
src=$2
build=$3
work=$4
compiler=(-DCMAKE_CXX_COMPILER="$5" -DCMAKE_CXX_FLAGS="${6:-}" -DCMAKE_EXE_LINKER_FLAGS="${6:-}")
example=$src/examples/panel-consumer
rm -rf "$work"
mkdir -p "$work"
jobs=$(($(nproc) > 4 ? 4 : $(nproc)))

case "$mode" in
  install)
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
    for f in include/aligning/alpanel/AlPanel.h include/aligning/base/SysUtils.h \
             lib/cmake/aligning/aligningConfig.cmake lib/pkgconfig/aligning.pc; do
      [ -f "$work/prefix/$f" ] || { echo "FAIL: the install has no $f"; exit 1; }
    done
    # pkg-config's view of the same install: the consumer compiles and links
    # with nothing but what aligning.pc gives (it may be on a backend that
    # needs a display, so it is not run).
    PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs aligning >"$work/pc.flags"
    # shellcheck disable=SC2046
    "$5" -std=c++20 ${6:-} "$example/Main.cpp" -o "$work/panel_consumer_pc" $(cat "$work/pc.flags") ||
      { echo "FAIL: the consumer does not build with pkg-config's flags: $(cat "$work/pc.flags")"; exit 1; }
    cmake -S "$example" -B "$work/consumer" -G Ninja "${compiler[@]}" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
    ;;
  subdirectory)
    cmake -S "$example" -B "$work/consumer" -G Ninja "${compiler[@]}" -DALIGNING_SOURCE_DIR="$src" >/dev/null
    ;;
esac
cmake --build "$work/consumer" -j "$jobs" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
"$work/consumer/panel_consumer"
