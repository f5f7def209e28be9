#!/usr/bin/env bash
# A whole game of frothwit /L on a real terminal, in ANSI and in plain mode,
# from the demo directory (the shipped configuration, screens and starter
# bank): three questions (right, right with a reveal, wrong), the rankings
# list, stop, goodbye. The screen is read back at each step; afterwards the
# bulletins are compared with fixtures byte for byte and the player's and
# the questions' counters are checked. The date is fixed with faketime.
# Usage: game_session.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/game_e2e_lib.bash"
require_tools faketime
fixtures="$source_dir/tests/e2e/fixtures"

# One round from the menu: Q, the letter, then R or N at the reveal offer.
round() {  # QUESTION LETTER REVEAL
  wait_for "$menu_prompt"
  keys q Enter
  wait_for "$answer_prompt"
  expect_screen "$(question_line1 "$1")"
  expect_screen "D: $(question_answer "$1" 4)"
  keys "$2" Enter
  wait_for "$reveal_offer"
  if [ "$3" = reveal ]; then
    keys r Enter
    wait_for 'Someone screams out "The right one is:"'
    expect_screen "$(question_answer "$1" "$(question_right "$1")")"
    wait_for "Press Any Key to Continue:"
    keys x
  else
    keys n Enter
  fi
}

session() {  # MODE: plain or ansi
  local mode=$1 dir="$work/$1"
  make_demo_dir "$dir"
  start_door door "$dir" "faketime -f '@2024-03-15 10:00:00' '$door' /L"
  wait_for "What is your name:"
  keys "ella endtoend" Enter
  wait_for "Do you wish ANSI graphics? (Y/n)"
  if [ "$mode" = plain ]; then keys n Enter; else keys Enter; fi
  wait_for "Press Any Key to Continue:"
  expect_screen "toilet?"
  expect_screen "gonna hurl!"
  keys x
  wait_for "Are you sure that you wish to play? (y/N):"
  keys y Enter
  page_through_instructions

  if [ "$mode" = ansi ]; then
    expect_row 3 "               Frothwit is presented to you by Ostrand Software"
    expect_row 15 "Your Score:     0   Number of Beers Today:  0   Total Beers:     0"
  fi
  local right1 right2 right3 wrong3
  right1=$(letter "$(question_right 1)")
  right2=$(letter "$(question_right 2)")
  right3=$(question_right 3)
  wrong3=$(letter $(( right3 % 4 + 1 )))
  round 1 "$right1" no
  if [ "$mode" = ansi ]; then
    wait_for "$menu_prompt"
    expect_row 6 "$(question_line1 1)"
    expect_row 10 "A: $(question_answer 1 1)"
    expect_row 13 "D: $(question_answer 1 4)"
    expect_row 15 "Your Score:     1   Number of Beers Today:  0   Total Beers:     0"
  else
    wait_for "Your Score          : 1"
  fi
  round 2 "$right2" reveal
  round 3 "$wrong3" no
  wait_for "$menu_prompt"
  if [ "$mode" = ansi ]; then
    expect_row 15 "Your Score:     2   Number of Beers Today:  1   Total Beers:     1"
  else
    expect_screen "Beers Consumed Today: 1"
  fi

  keys l Enter
  wait_for "Top Belchers"
  wait_for "Press Any Key to Continue:"
  expect_screen "Ella Endtoend                                2         1       66%"
  keys x
  stop_and_leave "$dir"

  cmp "$fixtures/demo_bulletin.asc" "$dir/BULLET10.ASC" || fail "$mode: BULLET10.ASC differs from the fixture"
  cmp "$fixtures/demo_bulletin.ans" "$dir/BULLET10.ANS" || fail "$mode: BULLET10.ANS differs from the fixture"
  local players="$dir/PLAYERS.DAT" questions="$dir/QUESTION.DAT"
  [ "$(record_count "$players" 65)" = 2 ] || fail "$mode: PLAYERS.DAT should hold one player"
  [ "$(text_field "$players" 65 1 2)" = "Ella Endtoend" ] || fail "$mode: the player's name"
  local expected="1 1 3 2 1 0 0 1"  # RecordNo BeersToday LastQuestion Score TotalBeers InARow Recycled Reveals
  local got
  got="$(field "$players" 65 1 0 2) $(field "$players" 65 1 38 1) $(field "$players" 65 1 39 4)"
  got+=" $(field "$players" 65 1 43 4) $(field "$players" 65 1 47 4) $(field "$players" 65 1 51 1)"
  got+=" $(field "$players" 65 1 63 1) $(field "$players" 65 1 64 1)"
  [ "$got" = "$expected" ] || fail "$mode: player fields '$got', expected '$expected'"
  [ "$(text_field "$players" 65 1 52)" = "03/15/2024" ] || fail "$mode: LastDate"
  for counter in "1 459 1" "1 461 0" "2 459 1" "3 459 0" "3 461 1" "4 459 0" "4 461 0"; do
    set -- $counter
    [ "$(field "$questions" 483 "$1" "$2" 2)" = "$3" ] || fail "$mode: question $1's counter at $2 is not $3"
  done
  [ "$(cat "$dir/GAMEINFO.FW")" = $'03/15/2024\r' ] || fail "$mode: GAMEINFO.FW differs"
}

session ansi
session plain
echo "PASS: whole games in ANSI and plain mode from the demo directory"
