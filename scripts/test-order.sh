#!/usr/bin/env bash
# Runs every unit test program of a build tree whole, in one process, first
# in its own order and then shuffled under a few seeds, so that no test leans
# on what another left behind. The seeds are printed; a failing order comes
# back with the same seed:  build/tests/test_door --gtest_shuffle --gtest_random_seed=N
#   scripts/test-order.sh [BUILD_DIR]   (default: build)
# FW_SHUFFLE_SEEDS="1 2 3" chooses the seeds; otherwise three are drawn.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seeds=${FW_SHUFFLE_SEEDS:-"$((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1))"}
echo "Unit tests whole and shuffled, seeds: $seeds"
failed=0
for program in "$build"/tests/test_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  if ! "$program" --gtest_brief=1 >"/tmp/fw_order_$name.log" 2>&1; then
    echo "FAIL: $name run whole (log: /tmp/fw_order_$name.log)"
    failed=1
    continue
  fi
  for seed in $seeds; do
    if ! "$program" --gtest_brief=1 --gtest_shuffle --gtest_random_seed="$seed" >"/tmp/fw_order_$name.log" 2>&1; then
      echo "FAIL: $name shuffled with seed $seed (log: /tmp/fw_order_$name.log)"
      failed=1
      break
    fi
  done
done
[ "$failed" = 0 ] && echo "Every unit test program passes whole and shuffled."
exit "$failed"
