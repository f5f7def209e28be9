# Cross build for 64-bit ARM (arm64: Raspberry Pi 3, 4 and 5 on a 64-bit
# system) with Debian's cross compiler and the arm64 libraries of Debian's
# multiarch packages (libtelnet-dev:arm64 and the rest, which
# scripts/install-deps.sh installs):
#   bash scripts/build.sh build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The tests run under qemu-aarch64.
set(FW_CROSS_TRIPLET aarch64-linux-gnu)
set(FW_CROSS_EMULATOR qemu-aarch64)
set(FW_DEB_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
