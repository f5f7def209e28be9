#!/usr/bin/env bash
# A newcomer's whole local session (frothwit /L) on a real terminal, in
# plain and in ANSI mode: name prompt, intro, adult-content question,
# instructions, menu, stop, rankings, goodbye. The screen is read back with
# capture-pane at each step; PLAYERS.DAT and GAMEINFO.FW are checked byte
# for byte afterwards. The date is fixed with faketime.
# Usage: door_local_session.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
require_tools faketime

# The one-line status bar: the name padded to column 35.
bar=$(printf ' %-34sALT-F1 for HELP                Timeleft: 60' "Tess Tester")

session() {  # MODE: plain or ansi
  local mode=$1 dir="$work/$1"
  make_door_dir "$dir"
  start_pane "$dir" "faketime -f '@2024-03-15 10:00:00' '$door' /L"
  wait_for "What is your name:"
  expect_row 2 " ▬ Frothwit Door Ver 1.10 loaded."
  expect_row 3 " ▬ Reading configuration file."
  expect_row 4 " ▬ Operating in local mode."
  expect_row 5 " ▬ Ctrl-C leaves the game at any prompt; the player is saved."
  keys "tess TESTER" Enter
  wait_for "Do you wish ANSI graphics? (Y/n)"
  expect_row 6 "What is your name: tess TESTER"
  if [ "$mode" = plain ]; then keys n Enter; else keys Enter; fi
  wait_for "Press Any Key to Continue:"
  screen | grep -qF "toilet?" || fail "no opening cartoon"
  expect_row 25 "$bar"
  keys x
  wait_for "Are you sure that you wish to play? (y/N):"
  screen | grep -qF "This game contains some material of an adult nature." || fail "no adult-content notice"
  if [ "$mode" = ansi ]; then
    expect_row 1 " Frothwit Door Ver 1.10   Copyright (C) the Frothwit team   Timeleft:"
    expect_row 2 "This game contains some material of an adult nature."
  fi
  keys y Enter
  wait_for "Your Choice (Q, L, I, S) [Q]:"
  screen | grep -qF "Welcome to the quiz." && [ "$mode" = ansi ] && fail "the play screen did not replace the instructions"
  if [ "$mode" = plain ]; then
    # The text scrolls above the status bar: the prompt is on row 24.
    expect_row 10 "Welcome to the quiz."
    expect_row 11 "Answer with A to D."
    expect_row 12 "Your Score          : 0"
    expect_row 15 "You are completely sober."
    expect_row 17 "Frothwit Menu:"
    expect_row 23 "Lemme [S]top."
    expect_row 24 "Your Choice (Q, L, I, S) [Q]: ░"
  else
    expect_row 3 "               Frothwit is presented to you by Ostrand Software"
    expect_row 15 "Your Score:     0   Number of Beers Today:  0   Total Beers:     0"
    expect_row 16 "You are completely sober."
    expect_row 17 "Gimmie another [Q]uestion"
    expect_row 21 "Lemme [S]top."
    expect_row 22 "Your Choice (Q, L, I, S) [Q]: ░"
  fi
  expect_row 25 "$bar"
  keys s Enter
  wait_for "Top Belchers"
  keys x
  wait_for "Now returning you to Test BBS..."
  screen | grep -qF "FROTHWIT - the quiz door with a head on it" || fail "no closing banner"
  wait_for "Press Any Key to Continue:"
  keys x
  [ "$(wait_exit "$dir")" = 0 ] || fail "$mode session did not end with 0"
  expect_terminal_restored "$dir"
  { head -c 65 /dev/zero; new_player_bytes 1 "Tess Tester" "03/15/2024"; } > "$work/players-expected"
  cmp "$work/players-expected" "$dir/PLAYERS.DAT" || fail "$mode: PLAYERS.DAT differs"
  [ "$(cat "$dir/GAMEINFO.FW")" = $'03/15/2024\r' ] || fail "$mode: GAMEINFO.FW differs"
  [ ! -e "$dir/LOCK.FW" ] || fail "$mode: the node lock was left behind"
}

session plain
session ansi

# Enter on an empty name (and on blanks) asks again; Ctrl-C in the game
# ends it as ALT-T does: the player saved, the end screens passed
# without a key, exit 0, the terminal as it was.
dir="$work/ctrl-c"
make_door_dir "$dir"
start_pane "$dir" "faketime -f '@2024-03-15 10:00:00' '$door' /L"
wait_for "What is your name:"
keys Enter
keys "   " Enter
for _ in $(seq 50); do [ "$(screen | grep -c "^What is your name:")" = 3 ] && break; sleep 0.1; done
[ "$(screen | grep -c "^What is your name:")" = 3 ] || fail "an empty name was not asked again"
keys "Cary Control" Enter
wait_for "Do you wish ANSI graphics? (Y/n)"
keys Enter
wait_for "Press Any Key to Continue:"
keys x
wait_for "Are you sure that you wish to play? (y/N):"
keys y Enter
wait_for "Your Choice (Q, L, I, S) [Q]:"
keys q Enter
wait_for "Your Answer (A-D):"
keys C-c
[ "$(wait_exit "$dir")" = 0 ] || fail "Ctrl-C did not end the local game with 0"
expect_terminal_restored "$dir"
[ "$(stat -c %s "$dir/PLAYERS.DAT")" = 130 ] || fail "the player was not saved at Ctrl-C"
[ "$(dd if="$dir/PLAYERS.DAT" bs=1 skip=68 count=12 2>/dev/null)" = "Cary Control" ] ||
  fail "PLAYERS.DAT does not hold the player: $(od -c "$dir/PLAYERS.DAT" | head -8)"

# Ctrl-C at the name prompt: nobody played, nothing saved.
dir="$work/ctrl-c-name"
make_door_dir "$dir"
start_pane "$dir" "'$door' /L"
wait_for "What is your name:"
keys "Nob" C-c
[ "$(wait_exit "$dir")" = 0 ] || fail "Ctrl-C at the name did not end with 0"
expect_terminal_restored "$dir"
[ ! -e "$dir/PLAYERS.DAT" ] || [ "$(stat -c %s "$dir/PLAYERS.DAT")" -le 65 ] || fail "a player was saved without a name"
# The tenth right answer in a row sobers the player up one beer: the reply
# is two rows longer (its prompt on row 22), and the menu after it stands
# on rows 16 to 22 with nothing of the reply left over.
dir="$work/sober"
make_door_dir "$dir"
{
  blank_question
  question_bytes 1 "What colour is the sky on a clear day?" "" "Blue" "Green" "Red" "Black" 1 0 0
} > "$dir/QUESTION.DAT"
{ head -c 65 /dev/zero; player_bytes 1 "Sam Sober" 2 0 9 2 9 "03/15/2024" 0 0; } > "$dir/PLAYERS.DAT"
start_pane "$dir" "faketime -f '@2024-03-15 10:00:00' '$door' /L"
wait_for "What is your name:"
keys "Sam Sober" Enter
wait_for "Do you wish ANSI graphics? (Y/n)"
keys Enter
wait_for "Press Any Key to Continue:"
keys x
wait_for "Your Choice (Q, L, I, S) [Q]:"
keys q Enter
# (after two beers the prompt and the answers come garbled: wait for the
# answer field on row 16)
for _ in $(seq 100); do row 16 | grep -qF "░" && break; sleep 0.1; done
row 16 | grep -qF "░" || fail "no answer field on row 16: $(screen)"
keys a Enter
wait_for "to reveal correct answer:"
expect_row 20 "You answered 10 right in a row!  You have sobered up one beer!"
expect_row 22 "Press [ENTER] to continue, or R to reveal correct answer: ░"
keys Enter
wait_for "Lemme [S]top."
for _ in $(seq 50); do [ "$(row 22)" = "Your Choice (Q, L, I, S) [Q]: ░" ] && break; sleep 0.1; done
expect_row 17 "Gimmie another [Q]uestion"
expect_row 21 "Lemme [S]top."
expect_row 22 "Your Choice (Q, L, I, S) [Q]: ░"
expect_row 23 ""
keys s Enter
wait_for "Top Belchers"
keys x
wait_for "Now returning you to Test BBS..."
keys x
[ "$(wait_exit "$dir")" = 0 ] || fail "the sobering session did not end with 0"
{ head -c 65 /dev/zero; player_bytes 1 "Sam Sober" 1 1 10 2 0 "03/15/2024" 0 0; } | cmp - "$dir/PLAYERS.DAT" ||
  fail "PLAYERS.DAT does not hold the sobered player"
# A minute turns on the title screen (the clock runs ten times fast): the
# bar counts it, the title screen stays as it was; at the menu, on the
# header line, the figure shows after "Timeleft:" at the next minute.
dir="$work/minute"
make_door_dir "$dir"
start_pane "$dir" "faketime -f '@2024-03-15 10:00:50 x10' '$door' /L"
wait_for "What is your name:"
keys "Tim Ticker" Enter
wait_for "Do you wish ANSI graphics? (Y/n)"
keys Enter
wait_for "Press Any Key to Continue:"
title_row1=$(row 1)
left=$(row 25 | sed -n 's/.*Timeleft: \([0-9]*\).*/\1/p')
wait_for "Timeleft: $((left - 1))" 150
[ "$(row 1)" = "$title_row1" ] || fail "the minute tick wrote on the title screen: '$(row 1)'"
keys x
wait_for "(y/N):"
keys y Enter
wait_for "Your Choice (Q, L, I, S) [Q]:"
for _ in $(seq 150); do row 1 | grep -qE "Timeleft: [0-9]+$" && break; sleep 0.1; done
row 1 | grep -qE "Timeleft: [0-9]+$" || fail "the header line does not show the minutes: '$(row 1)'"
keys s Enter
wait_for "Top Belchers"
keys x
wait_for "Now returning you to Test BBS..."
keys x
[ "$(wait_exit "$dir")" = 0 ] || fail "the minute session did not end with 0"
echo "PASS: a newcomer's local session in plain and ANSI mode, an empty name asked again, Ctrl-C, the sobered-up reply, the minutes on the header line only"
