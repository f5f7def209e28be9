#!/usr/bin/env bash
# A whole game on another architecture: the cross-built door and fw_bank
# run under qemu-user (EMULATOR), and the same game is played with the
# native build; the data files and bulletins both leave behind must be the
# same byte for byte (the record files are the DOS layout on every CPU).
# The game: a new player, ANSI, the cartoon, the adult-content question, the
# instructions, one right and one wrong answer, the rankings, goodbye.
# Usage: tests/cross/game.sh CROSS_BUILD_DIR SOURCE_DIR NATIVE_BUILD_DIR EMULATOR
set -euo pipefail
cross_build=$(cd "$1" && pwd)
native_build=$(cd "$3" && pwd)
emulator=$4
command -v "$emulator" >/dev/null || { echo "FAIL: $emulator is not installed" >&2; exit 1; }
. "$(dirname "$0")/../e2e/game_e2e_lib.bash" "$cross_build" "$2"
. "$(dirname "$0")/../e2e/support/line_e2e.bash"

# One game with the programs of BUILD (run by RUNNER, empty for the host).
play() {  # NAME BUILD RUNNER
  local dir="$work/$1" build=$2 runner=$3
  mkdir -p "$dir"
  cp "$source_dir/demo/FROTHWIT.CFG" "$dir/"
  for file in INSTRUCT.FW PASSOUT.ANS PASSOUT.ASC; do cp "$source_dir/content/$file" "$dir/"; done
  FROTHWIT_LOG="$work/fw_bank-$1.log" $runner "$build/fw_bank" import "$source_dir/content/questions.txt" \
    "$dir/QUESTION.DAT" >/dev/null || fail "$1: fw_bank import failed"
  current=$1
  start_door "$1" "$dir" "$runner '$build/frothwit' /L"
  wait_for "What is your name:"
  keys "Pi Player" Enter
  wait_for "Do you wish ANSI graphics? (Y/n)"
  keys Enter
  wait_for "Press Any Key to Continue:"
  expect_screen "gonna hurl!"
  keys x
  wait_for "Are you sure that you wish to play? (y/N):"
  keys y Enter
  page_through_instructions
  local right
  right=$(question_right 1)
  keys q Enter
  wait_for "$answer_prompt"
  expect_screen "$(question_line1 1)"
  keys "$(letter "$right")" Enter
  wait_for "$reveal_offer"
  keys n Enter
  wait_for "$menu_prompt"
  keys q Enter
  wait_for "$answer_prompt"
  expect_screen "$(question_line1 2)"
  keys "$(letter $(( $(question_right 2) % 4 + 1 )))" Enter
  wait_for "$reveal_offer"
  keys n Enter
  wait_for "$menu_prompt"
  keys s Enter
  wait_for "Top Belchers"
  expect_screen "Pi Player"
  keys x
  wait_for "Now returning you to"
  keys x
  [ "$(wait_exit "$1" "$dir")" = 0 ] || fail "$1: the door did not end with 0"
  [ ! -s "$dir/FROTHWIT.LOG" ] || fail "$1: the game logged faults: $(cat "$dir/FROTHWIT.LOG")"
}

play emulated "$cross_build" "$emulator"
play native "$native_build" ""
for file in QUESTION.DAT PLAYERS.DAT GAMEINFO.FW BULLET10.ASC BULLET10.ANS; do
  [ -s "$work/emulated/$file" ] || fail "the emulated game wrote no $file"
  cmp -s "$work/emulated/$file" "$work/native/$file" ||
    fail "$file differs between $emulator and the host: $(cmp "$work/emulated/$file" "$work/native/$file" || true)"
done
[ "$(player_field "$work/emulated/PLAYERS.DAT" 1 name)" = "Pi Player" ] || fail "the player was not saved"
echo "PASS: a game under $emulator leaves the same files as on the host"
