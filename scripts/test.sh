#!/usr/bin/env bash
# Installs what is missing, checks the formatting of every C++ file, builds
# with warnings as errors, and runs every test: the normal build (unit tests
# and the end-to-end checks of the programs, then each unit test program
# whole and shuffled under a few printed seeds) and the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer; a Release build
# with clang 14; the Raspberry Pi builds (arm64 and armhf, cross-compiled
# at Release) with their unit tests and a whole game under qemu-user; then,
# as root, the Debian packages of all three architectures are built and
# checked with lintian, and this machine's is installed, run and removed.
#
# It builds in directories of its own (build-test*), so a `build` tree
# configured by hand, say for a Release install, is left as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
# A test that fails is run once more before the run counts it as failed: a
# check that waits on a real terminal, clock or socket can lose a race on a
# loaded machine. ctest names each test that needed the second run.
retry=(--repeat until-pass:2)
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/build.sh build-test -DFW_WERROR=ON
bash scripts/build.sh build-test-sanitize -DFW_SANITIZE=ON -DFW_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-test && ctest --output-on-failure -j"$(nproc)" "${retry[@]}")
bash scripts/test-order.sh build-test
(cd build-test-sanitize && ctest --output-on-failure -j"$(nproc)" -L unit "${retry[@]}")
unset ASAN_OPTIONS UBSAN_OPTIONS

# The other compiler, at the build type a sysop installs.
CXX=clang++-14 bash scripts/build.sh build-test-clang -DCMAKE_BUILD_TYPE=Release -DFW_WERROR=ON

# The Raspberry Pi builds: Debian's cross compilers and the target's
# libraries from Debian's multiarch packages; the programs and tests run
# under qemu-user.
for target in aarch64-linux-gnu:arm64:qemu-aarch64 arm-linux-gnueabihf:armhf:qemu-arm; do
  IFS=: read -r triplet arch emulator <<< "$target"
  bash scripts/build.sh "build-test-$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/$triplet.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DFW_BENCH=OFF -DFW_WERROR=ON
  (cd "build-test-$arch" && ctest --output-on-failure -j"$(nproc)" -L unit "${retry[@]}")
  bash tests/cross/game.sh "build-test-$arch" . build-test "$emulator"
done

# The Debian packages: built, checked with lintian; this machine's
# installed, run and removed (as root only).
if [ "$(id -u)" = 0 ]; then
  bash scripts/package-check.sh "$(dpkg --print-architecture)" arm64 armhf
else
  echo "Package check skipped: it installs a package, so it runs as root only."
fi
echo "All tests passed."
