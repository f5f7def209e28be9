#!/usr/bin/env bash
# The shipped question packs as a sysop meets them: `fw_bank packs` lists
# each with its count; each goes into a fresh bank after the starter bank,
# and a second time adds nothing; `fw_util --init --packs all` makes the
# same bank; and a round is played on a question of the first pack.
# Usage: question_packs.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/game_e2e_lib.bash"
. "$(dirname "$0")/support/records.bash"
require_tools faketime
[ -x "$build/fw_util" ] || fail "$build/fw_util not built"
export FROTHWIT_SHARE="$source_dir/content" FROTHWIT_LOG="$work/tools.log"
tool="$build/fw_bank"

mapfile -t packs < <(cd "$source_dir/content/packs" && ls -- *.txt | sed 's/\.txt$//')
if [ ${#packs[@]} -eq 0 ]; then
  echo "SKIP: no question packs in $source_dir/content/packs"
  exit 0
fi
# A pack's count of questions: its lines after the two header lines, ten each.
count_of() { echo $(( ($(wc -l < "$source_dir/content/packs/$1.txt") - 2) / 10 )); }

# 1. The list names every pack with its count and its header.
"$tool" packs > "$work/packs.out" || fail "fw_bank packs failed: $(cat "$work/packs.out")"
for pack in "${packs[@]}"; do
  title=$(sed -n '1s/^@pack //p' "$source_dir/content/packs/$pack.txt" | tr -d '\r')
  line=$(printf '  %-12s %5d  %s' "$pack" "$(count_of "$pack")" "$title")
  grep -qF -- "$line" "$work/packs.out" || fail "fw_bank packs does not show '$line': $(cat "$work/packs.out")"
done

# 2. Each pack into a fresh bank after the starter bank, then each again.
bank="$work/QUESTION.DAT"
"$tool" import "$source_dir/content/questions.txt" "$bank" > /dev/null || fail "the starter bank was not imported"
total=360
for pack in "${packs[@]}"; do
  "$tool" import --append "$pack" "$bank" > "$work/add.out" || fail "adding $pack failed: $(cat "$work/add.out")"
  grep -qx "fw_bank: $(count_of "$pack") question(s) stored in $bank" "$work/add.out" ||
    fail "adding $pack: $(cat "$work/add.out")"
  total=$((total + $(count_of "$pack")))
done
[ "$(stat -c %s "$bank")" -eq $(( (total + 1) * 483 )) ] || fail "the bank does not hold $total questions"
cp "$bank" "$work/all-packs.dat"
for pack in "${packs[@]}"; do
  "$tool" import --append "$pack" "$bank" > "$work/again.out" || fail "adding $pack again failed"
  grep -qx "fw_bank: 0 question(s) stored in $bank, $(count_of "$pack") skipped as already in the bank" \
    "$work/again.out" || fail "adding $pack again: $(cat "$work/again.out")"
done
cmp "$work/all-packs.dat" "$bank" || fail "adding the packs again changed the bank"

# 3. A door directory made with every pack holds that very bank.
dir="$work/door"
"$build/fw_util" --init "$dir" --bbs-name "Pack BBS" --sysop "Pat Sysop" --packs all > "$work/init.out" ||
  fail "fw_util --init --packs all failed: $(cat "$work/init.out")"
grep -qx "$total questions in the bank; BBS \"Pack BBS\", sysop \"Pat Sysop\"." "$work/init.out" ||
  fail "fw_util --init: $(cat "$work/init.out")"
for pack in "${packs[@]}"; do
  grep -q "^Question pack $pack (.*): $(count_of "$pack") questions added.$" "$work/init.out" ||
    fail "fw_util --init does not name the pack $pack: $(cat "$work/init.out")"
done
cmp "$work/all-packs.dat" "$dir/QUESTION.DAT" || fail "fw_util --init --packs all made another bank"

# 4. A round on the first pack's first question: a player who has had all
# 360 of the starter bank is given question 361 next.
"$tool" export "$dir/QUESTION.DAT" "$work/all.txt" > /dev/null
bank="$work/all.txt"  # the lines that question_line1 and the others read
{ head -c 65 /dev/zero; player_bytes 1 "Paula Packs" 0 360 12 3 0 "03/15/2024" 0 0; } > "$dir/PLAYERS.DAT"
printf '03/01/2024\r\n' > "$dir/GAMEINFO.FW"  # this month's: no monthly reset at the call
start_door door "$dir" "faketime -f '@2024-03-15 10:00:00' '$door' /L"
wait_for "What is your name:"
keys "paula packs" Enter
wait_for "Do you wish ANSI graphics? (Y/n)"
keys Enter
for _ in $(seq 5); do
  screen | grep -qF -- "$menu_prompt" && break
  wait_for "Press Any Key to Continue:"
  keys x
  sleep 0.2
done
wait_for "$menu_prompt"
keys q Enter
wait_for "$answer_prompt"
expect_screen "$(question_line1 361)"
for answer in 1 2 3 4; do expect_screen "$(letter $answer): $(question_answer 361 $answer)"; done
answer_right 361
expect_row 15 "Your Score:    13   Number of Beers Today:  0   Total Beers:     3"
keys s Enter
for _ in $(seq 5); do
  [ -f "$dir/exit-code.door" ] && break
  screen | grep -qF -- "Press Any Key to Continue:" && keys x
  sleep 0.3
done
[ "$(wait_exit door "$dir")" = 0 ] || fail "the door did not end with 0"
[ "$(field "$dir/PLAYERS.DAT" 65 1 39 4)" = 361 ] || fail "the player's last question is not 361"
[ "$(field "$dir/QUESTION.DAT" 483 361 459 2)" = 1 ] || fail "question 361 was not counted right once"
echo "OK: ${#packs[@]} packs listed, added to a bank once and then skipped, made by fw_util --init, played"
