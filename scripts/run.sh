#!/usr/bin/env bash
# Installs what the build needs, builds, and runs aligndemo on your display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target aligndemo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: DISPLAY and WAYLAND_DISPLAY are unset. To run it on a virtual X server (Debian's xvfb package): xvfb-run -a -s '-screen 0 1280x1024x24' build/src/demo/aligndemo" >&2
  exit 1
fi
exec build/src/demo/aligndemo
