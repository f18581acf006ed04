#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything, checks the
# style and runs every test, the end-to-end tests on a virtual X server
# included.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DALIGN_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
cmake --build build --target format-check
ctest --test-dir build --output-on-failure -j "$jobs"
