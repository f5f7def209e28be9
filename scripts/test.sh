#!/usr/bin/env bash
# Installs what is missing, checks the formatting of every C++ file, builds
# with warnings as errors, and runs every test: the normal build (unit tests
# and the end-to-end checks of the programs, then each unit test program
# whole and shuffled under a few printed seeds) and the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer; then, as root, the
# Debian package is built, installed, run and removed.
#
# It builds in directories of its own (build-test, build-test-sanitize), so
# a `build` tree configured by hand, say for a Release install, is left as
# it was.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/build.sh build-test -DFW_WERROR=ON
bash scripts/build.sh build-test-sanitize -DFW_SANITIZE=ON -DFW_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-test && ctest --output-on-failure -j"$(nproc)")
bash scripts/test-order.sh build-test
(cd build-test-sanitize && ctest --output-on-failure -j"$(nproc)" -L unit)
# The Debian package: built, installed, run and removed (as root only).
if [ "$(id -u)" = 0 ]; then
  bash scripts/package-check.sh build-test
else
  echo "Package check skipped: it installs a package, so it runs as root only."
fi
echo "All tests passed."
