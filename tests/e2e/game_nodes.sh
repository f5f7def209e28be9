#!/usr/bin/env bash
# Sixteen nodes at once in one door directory: sixteen door processes, each
# a newcomer from its own DOOR.SYS, accept the game together and answer the
# same three questions together, in two waves. Keys go to all nodes in one
# tmux command, so the first saves of the new players and the answer counts
# of each question hit the files at the same moment. Afterwards every player
# has a record of its own with RecordNo saying where, every player's
# counters are whole, and no question has lost a count.
# Usage: game_nodes.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/game_e2e_lib.bash"
dir="$work/demo"
make_demo_dir "$dir"
nodes=16
waves=2
questions=3

node_names() { seq -f "node%g" 1 "$nodes"; }

# One tmux client call types the keys into every node.
keys_to_all() {
  local args=() node
  for node in $(node_names); do args+=(send-keys -t "$node" "$@" \;); done
  tmux -L "$socket" "${args[@]}"
}
wait_all() {
  local node
  for node in $(node_names); do
    current=$node
    wait_for "$1" 600
  done
}

# Node N of wave W: its own drop file (local line, ANSI, 23 lines a page).
drop_file() {  # WAVE NODE
  local path="$work/drop/$1/$2/DOOR.SYS"
  mkdir -p "$(dirname "$path")"
  printf 'COM0:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nWAVE%s CALLER%s\r\nTown\r\n' "$1" "$2" > "$path"
  printf '1\r\n2\r\npw\r\n100\r\n5\r\n02/01/24\r\n3600\r\n60\r\nGR\r\n23\r\n' >> "$path"
  echo "$path"
}
# Node N answers question Q right unless it is the last question and N odd.
answers_right() { [ "$2" -lt "$questions" ] || [ $(( $1 % 2 )) = 0 ]; }

for wave in $(seq "$waves"); do
  for n in $(seq "$nodes"); do
    start_door "node$n" "$dir" "'$door' '$(drop_file "$wave" "$n")' $n"
  done
  wait_all "Press Any Key to Continue:"
  keys_to_all x
  wait_all "Are you sure that you wish to play? (y/N):"
  keys_to_all y Enter
  for node in $(node_names); do
    current=$node
    page_through_instructions
  done
  for q in $(seq "$questions"); do
    wait_all "$menu_prompt"
    keys_to_all q Enter
    wait_all "$answer_prompt"
    right=$(question_right "$q")
    args=()
    for n in $(seq "$nodes"); do
      if answers_right "$n" "$q"; then letter=$(letter "$right"); else letter=$(letter $(( right % 4 + 1 ))); fi
      args+=(send-keys -t "node$n" "$letter" Enter \;)
    done
    tmux -L "$socket" "${args[@]}"
    wait_all "$reveal_offer"
    keys_to_all n Enter
  done
  wait_all "$menu_prompt"
  keys_to_all s Enter
  wait_all "Top Belchers"
  wait_all "Press Any Key to Continue:"
  keys_to_all x
  wait_all "Now returning you to Frothwit Demo BBS..."
  wait_all "Press Any Key to Continue:"
  keys_to_all x
  for node in $(node_names); do
    current=$node
    [ "$(wait_exit "$node" "$dir")" = 0 ] || fail "$node did not end with 0"
  done
done
current=""

players="$dir/PLAYERS.DAT"
count=$(record_count "$players" 65)
[ "$count" = $(( nodes * waves + 1 )) ] || fail "PLAYERS.DAT holds $((count - 1)) players, not $((nodes * waves))"
declare -A seen
for r in $(seq 1 $(( count - 1 ))); do
  name=$(text_field "$players" 65 "$r" 2)
  [ -z "${seen[$name]:-}" ] || fail "$name has two records"
  seen[$name]=$r
  [ "$(field "$players" 65 "$r" 0 2)" = "$r" ] || fail "record $r ($name) has RecordNo $(field "$players" 65 "$r" 0 2)"
  n=${name##*Caller}
  expected_score=$(( questions - 1 )) expected_beers=1
  if answers_right "$n" "$questions"; then expected_score=$questions expected_beers=0; fi
  got="$(field "$players" 65 "$r" 39 4) $(field "$players" 65 "$r" 43 4) $(field "$players" 65 "$r" 47 4)"
  [ "$got" = "$questions $expected_score $expected_beers" ] ||
    fail "$name: LastQuestion, Score, TotalBeers are '$got', not '$questions $expected_score $expected_beers'"
done
for wave in $(seq "$waves"); do
  for n in $(seq "$nodes"); do
    [ -n "${seen[Wave$wave Caller$n]:-}" ] || fail "the player Wave$wave Caller$n is missing"
  done
done
bank="$dir/QUESTION.DAT"
for q in $(seq "$questions"); do
  right=$(field "$bank" 483 "$q" 459 2)
  wrong=$(field "$bank" 483 "$q" 461 2)
  [ $(( right + wrong )) = $(( nodes * waves )) ] || fail "question $q counted $right right and $wrong wrong"
  if [ "$q" = "$questions" ]; then
    [ "$wrong" = $(( nodes * waves / 2 )) ] || fail "question $q counted $wrong wrong answers"
  fi
done
echo "PASS: $((nodes * waves)) newcomers on $nodes nodes at once, every player and every count kept"
