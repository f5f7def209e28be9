# Shared by the game's end-to-end scripts (sourced, not run by itself):
# the demo door directory as scripts/demo.sh prepares it, doors in panes of
# a private tmux server (one session per node), screen reads and waits, the
# starter bank's questions, and the data files' fields.
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
door="$build/frothwit"
[ -x "$door" ] || { echo "FAIL: $door not built" >&2; exit 1; }
[ -x "$build/fw_bank" ] || { echo "FAIL: $build/fw_bank not built" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8

pane=door pane_prefix=fwgame
. "$(dirname "${BASH_SOURCE[0]}")/support/pane.bash"

# The demo directory as the README's demo builds it: the shipped
# configuration, the caller screens and the starter bank.
make_demo_dir() {
  mkdir -p "$1"
  cp "$source_dir/demo/FROTHWIT.CFG" "$1/"
  for file in INSTRUCT.FW PASSOUT.ANS PASSOUT.ASC; do cp "$source_dir/content/$file" "$1/"; done
  # (its log line goes to the scratch directory, not the source tree)
  FROTHWIT_LOG="$work/fw_bank.log" "$build/fw_bank" import "$source_dir/content/questions.txt" "$1/QUESTION.DAT" >/dev/null
}

# start_door NODE DIR COMMAND: runs COMMAND in DIR in the tmux session NODE;
# its exit code lands in DIR/exit-code.NODE when it ends.
start_door() {
  local node=$1 dir=$2
  tmux -L "$socket" kill-session -t "$node" 2>/dev/null || true
  rm -f "$dir/exit-code.$node"
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s "$node" -x 80 -y 25 -c "$dir" \
    "$3; echo \$? > '$dir/exit-code.$node.tmp'; mv '$dir/exit-code.$node.tmp' '$dir/exit-code.$node'; sleep 120"
}
screen_of() { tmux -L "$socket" capture-pane -p -t "$1"; }
keys_to() { local node=$1; shift; tmux -L "$socket" send-keys -t "$node" "$@"; }

# With several nodes the screen and the failure report follow "$current".
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${current:-}" ]; then
    echo "--- screen of $current:" >&2
    screen_of "$current" >&2 || true
  fi
  exit 1
}

# The single-door scripts talk to one node, "$current".
current=door
screen() { screen_of "$current"; }
keys() { keys_to "$current" "$@"; }
expect_screen() { screen | grep -qF -- "$1" || fail "the screen does not show '$1'"; }
wait_exit() {  # NODE DIR
  for _ in $(seq 300); do
    [ -f "$2/exit-code.$1" ] && { cat "$2/exit-code.$1"; return 0; }
    sleep 0.1
  done
  fail "the door $1 did not end"
}

# Prompts whose answer field (a shade character) is still untouched.
menu_prompt="Your Choice (Q, L, I, S) [Q]: ░"
answer_prompt="Your Answer (A-D): ░"
reveal_offer="to reveal correct answer: ░"

# answer_right N: at the answer prompt, bank question N answered right and
# the offer to reveal the answer declined, up to the menu.
answer_right() {
  keys "$(letter "$(question_right "$1")")" Enter
  wait_for "$reveal_offer"
  keys n Enter
  wait_for "$menu_prompt"
}

# stop_and_leave DIR: at the menu, S and the keys through the rankings and
# the goodbye, until the door of "$current" (run in DIR) ends with 0.
stop_and_leave() {
  wait_for "$menu_prompt"
  keys s Enter
  leave_through_rankings "$1"
}

# leave_through_rankings DIR: from the rankings a leaving caller is shown,
# the keys through them and the goodbye until the door ends with 0.
leave_through_rankings() {
  wait_for "Top Belchers"
  wait_for "Press Any Key to Continue:"
  keys x
  wait_for "Now returning you to Frothwit Demo BBS..."
  wait_for "Press Any Key to Continue:"
  keys x
  [ "$(wait_exit "$current" "$1")" = 0 ] || fail "the door $current did not end with 0"
}

# Key presses through the pages of INSTRUCT.FW until the menu shows. Pages
# may look alike, so each key waits until the screen has changed.
page_through_instructions() {
  local before
  for _ in $(seq 20); do
    for _ in $(seq 300); do
      screen | grep -qF -- "$menu_prompt" && return 0
      screen | grep -qF -- "Press Any Key to Continue:" && break
      sleep 0.1
    done
    screen | grep -qF -- "$menu_prompt" && return 0
    before=$(screen)
    keys x
    for _ in $(seq 300); do
      [ "$(screen)" != "$before" ] && break
      sleep 0.1
    done
  done
  fail "the instructions never ended"
}

# The starter bank in the repo: question N's first line, its answer K (1-4)
# and the number of its right answer. The bank is CP437; the screen shows
# UTF-8.
bank="$source_dir/content/questions.txt"
bank_line() { sed -n "$1p" "$bank" | tr -d '\r' | iconv -f CP437 -t UTF-8; }
question_line1() { bank_line $(( ($1 - 1) * 10 + 1 )); }
question_answer() { bank_line $(( ($1 - 1) * 10 + 2 + $2 )); }
question_right() { bank_line $(( ($1 - 1) * 10 + 7 )); }
letter() { printf "\\$(printf %03o $((64 + $1)))"; }

# Fields of the data files, read with od: record N of FILE with records of
# SIZE bytes, FIELD bytes at OFFSET as a little-endian signed number.
field() {  # FILE SIZE N OFFSET BYTES
  local at=$(( $3 * $2 + $4 ))
  local value
  case $5 in
    1) value=$(od -An -tu1 -j "$at" -N1 "$1" | tr -d ' ') ;;
    2) value=$(od -An -td2 -j "$at" -N2 "$1" | tr -d ' ') ;;
    4) value=$(od -An -td4 -j "$at" -N4 "$1" | tr -d ' ') ;;
  esac
  echo "$value"
}
# A text field: length byte at OFFSET, then the characters.
text_field() {  # FILE SIZE N OFFSET
  local at=$(( $3 * $2 + $4 ))
  local length
  length=$(od -An -tu1 -j "$at" -N1 "$1" | tr -d ' ')
  dd if="$1" bs=1 skip=$((at + 1)) count="$length" status=none
}
record_count() { echo $(( $(stat -c %s "$1") / $2 )); }
