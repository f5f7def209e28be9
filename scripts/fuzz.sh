#!/usr/bin/env bash
# Fuzzes every reader of outside input for a while: builds the fuzz targets
# with clang and libFuzzer (tree build-fuzz/), then runs each for SECONDS
# (default 60), starting from its corpus in fuzz/corpus/<name>/. New inputs
# that reach new code stay in build-fuzz/corpus/<name>/; an input that makes
# a target fail is copied into fuzz/corpus/<name>/ (commit it with the fix:
# the corpus replay test keeps trying it) and the script ends non-zero.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
cxx=${FW_FUZZ_CXX:-clang++-14}
command -v "$cxx" >/dev/null || { echo "fuzz.sh: $cxx not found (scripts/install-deps.sh installs clang-14)" >&2; exit 2; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DFW_FUZZ=ON -DFW_TESTS=OFF -DFW_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

failed=()
for name in "${targets[@]}"; do
  seeds=$root/fuzz/corpus/$name
  work=$build/corpus/$name
  artifacts=$build/artifacts/$name
  mkdir -p "$work" "$artifacts" "$seeds"
  echo "== $name: ${seconds}s"
  # The fuzzer runs in its own scratch directory (the targets write files).
  if ! (cd "$artifacts" && "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -artifact_prefix="$artifacts/" -print_final_stats=1 "$work" "$seeds" 2>&1 | tail -n 25); then
    failed+=("$name")
  fi
  for crash in "$artifacts"/crash-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/leak-*; do
    [ -e "$crash" ] || continue
    cp "$crash" "$seeds/"
    echo "fuzz.sh: $name failed on $(basename "$crash"), kept in fuzz/corpus/$name/"
    failed+=("$name")
    rm -f "$crash"
  done
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: faults found in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: no faults in ${#targets[@]} targets"
