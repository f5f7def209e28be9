#!/usr/bin/env bash
# Two nodes playing while the sysop adds a question pack: both newcomers
# answer question 1, then `fw_bank import --append` writes a new bank beside
# the old one and renames it into place while both doors have question 2 on
# screen. Their answers to question 2 must be counted in the new bank the
# doors move to (not in the old file they still have open), the counts of
# question 1 must come over with the old records, and both players are
# saved.
# Usage: game_bank_replaced.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/game_e2e_lib.bash"
dir="$work/demo"
make_demo_dir "$dir"
pack="$source_dir/content/packs/history.txt"
[ -f "$pack" ] || fail "$pack is missing"

drop_file() {  # NODE
  local path="$work/drop/$1/DOOR.SYS"
  mkdir -p "$(dirname "$path")"
  printf 'COM0:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nPACK CALLER%s\r\nTown\r\n' "$1" > "$path"
  printf '1\r\n2\r\npw\r\n100\r\n5\r\n02/01/24\r\n3600\r\n60\r\nGR\r\n23\r\n' >> "$path"
  echo "$path"
}

for n in 1 2; do
  start_door "node$n" "$dir" "'$door' '$(drop_file "$n")' $n"
done
for n in 1 2; do
  current=node$n
  wait_for "Press Any Key to Continue:"
  keys x
  wait_for "Are you sure that you wish to play? (y/N):"
  keys y Enter
  page_through_instructions
done
for q in 1 2; do
  for n in 1 2; do
    current=node$n
    keys q Enter
    wait_for "$answer_prompt"
    expect_screen "$(question_line1 "$q")"
  done
  if [ "$q" = 2 ]; then
    before=$(stat -c %i "$dir/QUESTION.DAT")
    records=$(record_count "$dir/QUESTION.DAT" 483)
    FROTHWIT_LOG="$work/fw_bank.log" "$build/fw_bank" import --append "$pack" "$dir/QUESTION.DAT" > "$work/import.out" ||
      fail "the import failed: $(cat "$work/import.out")"
    [ "$(stat -c %i "$dir/QUESTION.DAT")" != "$before" ] || fail "the import did not put a new bank in place"
  fi
  for n in 1 2; do
    current=node$n
    answer_right "$q"
  done
done
for n in 1 2; do
  current=node$n
  stop_and_leave "$dir"
done
current=""

bank="$dir/QUESTION.DAT"
[ "$(record_count "$bank" 483)" = $(( records + 280 )) ] || fail "the pack's 280 questions are not in the bank"
for q in 1 2; do
  right=$(field "$bank" 483 "$q" 459 2)
  [ "$right" = 2 ] || fail "question $q counted $right right answers in the bank in place, not 2"
done
players="$dir/PLAYERS.DAT"
for r in 1 2; do
  got="$(field "$players" 65 "$r" 39 4) $(field "$players" 65 "$r" 43 4)"
  [ "$got" = "2 2" ] || fail "player $r: LastQuestion and Score are '$got', not '2 2'"
done
echo "PASS: two nodes' answers counted in the bank renamed into place under them"
