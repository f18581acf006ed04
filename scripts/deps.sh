#!/usr/bin/env bash
# Makes sure the Debian packages the build (and, with "test", the tests)
# need are installed. As root it installs what is missing with apt-get;
# otherwise it prints the exact command and stops.
#
# Usage: scripts/deps.sh [build|test]
set -euo pipefail

packages=(cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libx11-dev libwayland-dev libfreetype-dev libfontconfig-dev libpng-dev
          fonts-dejavu-core fonts-liberation2)
if [ "${1:-build}" = "test" ]; then
  # The sanitizer build's runtime, clang-format for the style check, and
  # what the end-to-end tests drive the real window with (weston: the
  # Wayland compositor they run it under).
  packages+=(libclang-rt-14-dev clang-format xvfb xdotool openbox x11-utils x11-apps imagemagick
             weston)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These packages are missing; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
