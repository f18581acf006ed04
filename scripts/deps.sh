#!/usr/bin/env bash
# Makes sure the Debian packages the build (and, with "test", the tests)
# need are installed. As root it installs what is missing with apt-get;
# otherwise it prints the exact command and stops.
#
# Usage: scripts/deps.sh [build|test|cross]
set -euo pipefail

packages=(cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libx11-dev libxau-dev libxext-dev libxi-dev libxfixes-dev libwayland-dev libfreetype-dev libfontconfig-dev libpng-dev
          libicu-dev libharfbuzz-dev libdbus-1-dev fonts-dejavu-core fonts-liberation2)
if [ "${1:-build}" = "test" ]; then
  # The sanitizer build's runtime, clang-format for the style check, and
  # what the end-to-end tests drive the real window with (XTEST's library,
  # through which x11probe clicks as a mouse does; weston: the Wayland
  # compositor they run it under; a cursor theme, which names the
  # pointer's shapes so that a test can read which one shows; xclip, the
  # other program the clipboard test copies and pastes with; an input
  # method, IBus with m17n's engines, whose compositions a test types;
  # Lohit Devanagari, the font the shaping tests find Devanagari in; the
  # accessibility bus and registry, pyatspi, the client the
  # accessibility tests read and work the program with, python3-dbus, with
  # which a test plays an accessibility bus that never answers, and Orca,
  # the screen reader a test runs with speech off).
  packages+=(fonts-lohit-deva libclang-rt-14-dev clang-format libxtst-dev xvfb xdotool openbox x11-utils x11-apps x11-xserver-utils xclip imagemagick
             weston adwaita-icon-theme ibus ibus-m17n dbus at-spi2-core python3-pyatspi python3-dbus orca)
fi
if [ "${1:-build}" = "cross" ]; then
  # The aarch64 cross-build of CI (cmake/aarch64-linux-gnu.cmake): Debian's
  # cross compiler, the arm64 libraries the portable suites link and the
  # tree configures with (ICU: the edit control stands on the text layer), and
  # qemu-user to run them.
  packages+=(g++-aarch64-linux-gnu qemu-user libstdc++6:arm64 libgtest-dev:arm64 libgmock-dev:arm64
             libfreetype-dev:arm64 libfontconfig-dev:arm64 libpng-dev:arm64 libicu-dev:arm64
             libharfbuzz-dev:arm64)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# arm64 packages install beside the host's only once dpkg knows that
# architecture.
add_arch=""
if [[ " ${missing[*]}" == *":arm64"* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  add_arch="dpkg --add-architecture arm64"
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  [ -n "$add_arch" ] && $add_arch
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These packages are missing; install them with:" >&2
  [ -n "$add_arch" ] && echo "  sudo $add_arch && sudo apt-get update" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
