# Shared by the door's end-to-end scripts (sourced, not run by itself):
# a private tmux server with an 80 x 25 pane, screen reads, waits, and the
# expected bytes of a player record.
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
door="$build/frothwit"
[ -x "$door" ] || { echo "FAIL: $door not built" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8

pane=door pane_prefix=fwdoor
. "$(dirname "${BASH_SOURCE[0]}")/support/pane.bash"
. "$(dirname "${BASH_SOURCE[0]}")/support/records.bash"

# start_pane DIR COMMAND: runs the command in DIR in a fresh pane; when it
# ends, its exit code goes to DIR/exit-code and the terminal's settings to
# DIR/stty-after.
start_pane() {
  tmux -L "$socket" kill-session -t door 2>/dev/null || true
  rm -f "$1/exit-code" "$1/stty-after"
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s door -x 80 -y 25 -c "$1" \
    "stty -a > '$1/stty-before'; $2; echo \$? > '$1/exit-code.tmp'; stty -a > '$1/stty-after'; mv '$1/exit-code.tmp' '$1/exit-code'; sleep 60"
}
keys() { tmux -L "$socket" send-keys -t door "$@"; }
wait_exit() {
  for _ in $(seq 150); do
    [ -f "$1/exit-code" ] && { cat "$1/exit-code"; return 0; }
    sleep 0.1
  done
  fail "the door did not end"
}
# The terminal is as it was before the door ran.
expect_terminal_restored() {
  [ -f "$1/stty-after" ] || fail "no terminal settings after the door"
  cmp -s "$1/stty-before" "$1/stty-after" || fail "terminal settings changed: $(diff "$1/stty-before" "$1/stty-after")"
}

# A newcomer's questions after the name (no instructions, adult) up to the
# main menu; and leaving from the menu up to the door's end.
past_the_newcomer_questions() {
  wait_for "(Y/n)"
  keys n Enter
  wait_for "Press Any Key to Continue:"
  keys x
  wait_for "(y/N):"
  keys y Enter
  wait_for "Your Choice (Q, L, I, S) [Q]:"
}
leave_the_game() {
  keys s Enter
  wait_for "Press Any Key to Continue:"
  keys x
  wait_for "Now returning you to Test BBS..."
  keys x
}

# new_player_bytes RECORDNO NAME DATE: a player record with every counter 0.
new_player_bytes() { player_bytes "$1" "$2" 0 0 0 0 0 "$3" 0 0; }

# A door directory with the demo's configuration and a one-question bank.
make_door_dir() {
  mkdir -p "$1"
  printf 'Test BBS\r\nTest Sysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n' > "$1/FROTHWIT.CFG"
  printf 'Welcome to the quiz.\r\nAnswer with A to D.\r\n' > "$1/INSTRUCT.FW"
  cp "$source_dir/content/PASSOUT.ANS" "$source_dir/content/PASSOUT.ASC" "$1/" 2>/dev/null || true
  # (its log line goes to the scratch directory, not the source tree)
  FROTHWIT_LOG="$work/fw_bank.log" "$build/fw_bank" import "$source_dir/content/questions.txt" "$1/QUESTION.DAT" >/dev/null
}
