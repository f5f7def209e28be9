# Cross build for 32-bit ARM with hardware floating point (armhf: Raspberry
# Pi OS and Debian's armhf on any Pi from the 2 on) with Debian's cross
# compiler and the armhf libraries of Debian's multiarch packages
# (libtelnet-dev:armhf and the rest, which scripts/install-deps.sh installs):
#   bash scripts/build.sh build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
# The tests run under qemu-arm.
set(FW_CROSS_TRIPLET arm-linux-gnueabihf)
set(FW_CROSS_EMULATOR qemu-arm)
set(FW_DEB_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
