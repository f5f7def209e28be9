#!/usr/bin/env bash
# Builds the Debian package of one architecture in a build tree of its own
# (build-deb-ARCH) and prints the package's path:
#   bash scripts/package.sh          this machine's architecture
#   bash scripts/package.sh arm64    64-bit Raspberry Pi (cross-built)
#   bash scripts/package.sh armhf    32-bit Raspberry Pi (cross-built)
# The tree is laid out for the package (prefix /usr, FW_DEB_PACKAGE) and
# compiled with the flags dpkg-buildflags gives for the architecture, every
# hardening feature included; cpack makes the package, with its
# dependencies from dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(dpkg --print-architecture)
arch=${1:-$native}
case $arch in
  "$native") toolchain=() ;;
  arm64) toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake) ;;
  armhf) toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake) ;;
  *) echo "usage: scripts/package.sh [$native|arm64|armhf]" >&2; exit 2 ;;
esac
build=build-deb-$arch
# dpkg-buildflags and dpkg-shlibdeps (run by cpack) answer for the package's
# architecture.
export DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DFW_DEB_PACKAGE=ON -DFW_TESTS=OFF -DFW_BENCH=OFF -DFW_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/frothwit_*.deb
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { tail -20 "$build/cpack.log" >&2; exit 1; }
ls "$PWD/$build"/frothwit_*_"$arch".deb
