#!/usr/bin/env bash
# Makes the README's pictures of what callers and the sysop see, from the
# real programs: frothwit /L and fw_util run in an 80 x 25 tmux pane on a
# demo door directory (the shipped configuration, screens and starter bank,
# the date fixed with faketime), driven by keys as a person would, and each
# screen captured with its colours and drawn by fw_picture in the VGA font.
#   title.png      the title cartoon
#   question.png   a question, after one right answer
#   rankings.png   the ANSI rankings bulletin (BULLET10.ANS) after three
#                  players' games, as a BBS shows it
#   fw_util.png    fw_util's question form
# Usage: pictures.sh [BUILD_DIR [OUT_DIR]]   (defaults: build, docs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/docs}
picture="$build/fw_picture"
[ -x "$picture" ] || { echo "FAIL: $picture not built (libansilove-dev missing?)" >&2; exit 1; }
[ -x "$build/fw_util" ] || { echo "FAIL: $build/fw_util not built" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The end-to-end checks' panes, demo directory and starter bank helpers.
. "$root/tests/e2e/game_e2e_lib.bash" "$build" "$root"

dir="$work/door"
make_demo_dir "$dir"
clock="$(fake_clock '2024-03-15 20:00:00')"

snap() {  # NAME: the current pane as NAME.png
  tmux -L "$socket" capture-pane -p -e -N -t "$current" > "$work/$1.capture"
  "$picture" --capture "$work/$1.capture" "$out/$1.png"
}

# One caller's game: NAME, then the rounds given as r (right) or w (wrong,
# last only: a player with beers reads the screen through them);
# with pictures, the title cartoon and the second question are kept.
game() {  # NAME PICTURES ROUNDS...
  local name=$1 pictures=$2 n=0 right
  shift 2
  start_door door "$dir" "$clock '$door' /L"
  wait_for "What is your name:"
  keys "$name" Enter
  wait_for "Do you wish ANSI graphics? (Y/n)"
  keys Enter
  wait_for "Press Any Key to Continue:"
  wait_for "gonna hurl!"
  [ "$pictures" = yes ] && snap title
  keys x
  wait_for "Are you sure that you wish to play? (y/N):"
  keys y Enter
  page_through_instructions
  for round in "$@"; do
    wait_for "$menu_prompt"
    keys q Enter
    wait_for "$answer_prompt"
    # The question on the screen: the bank's next one this player has not had.
    n=$((n + 1))
    for _ in $(seq 40); do screen | grep -qF -- "$(question_line1 "$n")" && break; n=$((n + 1)); done
    [ "$pictures" = yes ] && [ "$n" = 2 ] && snap question
    right=$(question_right "$n")
    if [ "$round" = r ]; then keys "$(letter "$right")" Enter; else keys "$(letter $((right % 4 + 1)))" Enter; fi
    wait_for "$reveal_offer"
    keys n Enter
  done
  wait_for "$menu_prompt"
  keys s Enter
  wait_for "Top Belchers"
  wait_for "Press Any Key to Continue:"
  keys x
  wait_for "Now returning you to"
  wait_for "Press Any Key to Continue:"
  keys x
  [ "$(wait_exit door "$dir")" = 0 ] || fail "$name's game did not end with 0"
}

game "Pia Picture" yes r r r r w
game "Sam Sipper" no r r w
game "Bo Belcher" no r w
"$picture" --ansi "$dir/BULLET10.ANS" "$out/rankings.png"

# The sysop's utility: the question form for the starter bank's question 24.
util_keys() { for key in "$@"; do keys "$key"; sleep 0.1; done; }
start_door door "$dir" "$clock '$build/fw_util'"
wait_for "Q Question(s)"
util_keys q
wait_for "[ Edit Question File ]"
util_keys e
wait_for "[ Select Question ]"
for _ in $(seq 23); do util_keys Down; done
wait_for "   24 /   360"
util_keys Enter
wait_for "[ Edit Question ]"
wait_for "Kraków"
snap fw_util

echo "Pictures written to $out: title.png question.png rankings.png fw_util.png"
