#!/usr/bin/env bash
# The monthly reset on the built door under faketime, in the demo directory
# (MonthlyReset on): a game on December 31, then the same player on January
# 1 sees a score of 0 at once, last month's bulletins are kept as
# OLDSCORE.ASC / OLDSCORE.ANS with their time stamps, and "M" shows them.
# Then a newcomer who declines on February 1 does not move GAMEINFO.FW on,
# so the next player that day still gets February's reset.
# Usage: game_month.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/game_e2e_lib.bash"
dir="$work/demo"
make_demo_dir "$dir"

# A local login at the given time, up to the menu (or the adult question).
# NO_FAKE_STAT: faketime would otherwise shift the file times the door reads
# by its offset, and the copies would get the shifted stamps.
login() {  # TIME NAME
  start_door door "$dir" "NO_FAKE_STAT=1 $(fake_clock "$1") '$door' /L"
  wait_for "What is your name:"
  keys "$2" Enter
  wait_for "Do you wish ANSI graphics? (Y/n)"
  keys Enter
  wait_for "Press Any Key to Continue:"
  keys x
}
answer_first_question_right() {  # the bank question the player is on
  wait_for "$menu_prompt"
  keys q Enter
  wait_for "$answer_prompt"
  local n
  for n in $(seq 1 20); do
    screen | grep -qF -- "$(question_line1 "$n")" && break
  done
  keys "$(letter "$(question_right "$n")")" Enter
  wait_for "$reveal_offer"
  keys n Enter
}

# December 31: a newcomer scores 1.
login "2024-12-31 23:40:00" "mona month"
wait_for "Are you sure that you wish to play? (y/N):"
keys y Enter
page_through_instructions
answer_first_question_right
stop_and_leave "$dir"
[ "$(cat "$dir/GAMEINFO.FW")" = $'12/31/2024\r' ] || fail "GAMEINFO.FW after December 31"
grep -qF "Mona Month                                   1         0      100%" "$dir/BULLET10.ASC" ||
  fail "December's bulletin does not list the player"
# Stamps of last month's bulletins that a copy made now could not have.
touch -d "2020-05-06 07:08:09" "$dir/BULLET10.ASC" "$dir/BULLET10.ANS"
cp "$dir/BULLET10.ASC" "$work/december.asc"
cp "$dir/BULLET10.ANS" "$work/december.ans"

# January 1: the reset, seen at once on the play screen.
login "2025-01-01 00:05:00" "mona month"
wait_for "$menu_prompt"
expect_row 15 "Your Score:     0   Number of Beers Today:  0   Total Beers:     0"
cmp "$work/december.asc" "$dir/OLDSCORE.ASC" || fail "OLDSCORE.ASC is not December's plain bulletin"
cmp "$work/december.ans" "$dir/OLDSCORE.ANS" || fail "OLDSCORE.ANS is not December's ANSI bulletin"
for file in OLDSCORE.ASC OLDSCORE.ANS; do
  [ "$(stat -c %Y "$dir/$file")" = "$(date -d "2020-05-06 07:08:09" +%s)" ] || fail "$file lost its time stamp: $(stat -c %y "$dir/$file")"
done
[ "$(cat "$dir/GAMEINFO.FW")" = $'01/01/2025\r' ] || fail "the reset did not stamp January at once"
keys m Enter
wait_for "Mona Month                                   1         0      100%"
wait_for "Press Any Key to Continue:"
keys x
answer_first_question_right
stop_and_leave "$dir"
grep -qF "Mona Month                                   1         0      100%" "$dir/BULLET10.ASC" ||
  fail "January's bulletin does not show January's point"

# February 1: a newcomer declines; GAMEINFO.FW keeps January.
login "2025-02-01 10:00:00" "shy guest"
wait_for "Are you sure that you wish to play? (y/N):"
keys n Enter
leave_through_rankings "$dir"
[ "$(cat "$dir/GAMEINFO.FW")" = $'01/01/2025\r' ] || fail "a declining newcomer moved GAMEINFO.FW on"

# ... so February is still reset for the next player.
login "2025-02-01 10:05:00" "mona month"
wait_for "$menu_prompt"
expect_row 15 "Your Score:     0   Number of Beers Today:  0   Total Beers:     0"
stop_and_leave "$dir"
[ "$(cat "$dir/GAMEINFO.FW")" = $'02/01/2025\r' ] || fail "GAMEINFO.FW after February's reset"
grep -qF "Mona Month                                   1" "$dir/OLDSCORE.ASC" || fail "January's standings were not kept"
echo "PASS: month changes under faketime"
