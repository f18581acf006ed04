# Cross-builds for 64-bit Arm Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu) against the arm64 libraries of Debian's multiarch
# layout (dpkg --add-architecture arm64), and runs the results under
# qemu-user. scripts/deps.sh cross installs all of that.
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch: the arm64 packages put their libraries, CMake packages and
# pkg-config files under lib/aarch64-linux-gnu of the ordinary prefixes, so
# the ordinary search finds them once it knows the architecture; the headers
# are shared with the host.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# Tests (and their discovery by gtest_discover_tests) run under the user-mode
# emulator; with -L / its loader finds the multiarch arm64 libraries.
find_program(ALIGN_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ALIGN_QEMU_AARCH64};-L;/")
