#!/usr/bin/env bash
# fw_util takes keys as a terminal sends them: a whole question typed into
# the form with one send-keys, the player form filled at full speed, a
# two-line paste into a field (typed in whole) and onto the form's menu
# (nothing happens), keys typed during a long import (dropped); bracketed
# paste is switched on while the utility runs and off when it ends, also
# when it is told to end. Every record is compared byte for byte.
# Usage: editor_keys.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
util="$build/fw_util"
[ -x "$util" ] || { echo "FAIL: $util not built" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8

pane=keys pane_prefix=fwkeys
. "$(dirname "$0")/support/pane.bash"
. "$(dirname "$0")/support/records.bash"
dir="$work/door"
mkdir -p "$dir"
cp "$source_dir"/content/help/*.HLP "$dir/"

t() { tmux -L "$socket" "$@"; }
keys() { t send-keys -t keys "$@"; }
start_util() {  # the utility, its raw output kept in $work/raw-N
  t kill-session -t keys 2>/dev/null || true
  rm -f "$dir/exit-code"
  rm -f "$work/go"
  # The utility starts once its output is being kept, so its first bytes are too.
  t -f "$work/tmux.conf" new-session -d -s keys -x 80 -y 25 -c "$dir" \
    "while [ ! -e '$work/go' ]; do sleep 0.05; done; TERM=xterm '$util'; echo \$? > '$dir/exit-code'; sleep 60"
  t pipe-pane -o -t keys "cat >> '$work/raw-$1'"
  touch "$work/go"
  wait_for "Q Question(s)"
}
wait_exit() {
  for _ in $(seq 150); do
    [ -f "$dir/exit-code" ] && return 0
    sleep 0.1
  done
  fail "fw_util did not end"
}
# The bracketed paste switch in the raw output: on, and off as the last word.
paste_switched() {  # RAW-FILE
  grep -qF $'\e[?2004h' "$1" || fail "fw_util did not switch bracketed paste on"
  [ "$(grep -oaE $'\e\\[\\?2004[hl]' "$1" | tail -1)" = $'\e[?2004l' ] ||
    fail "fw_util left bracketed paste on"
}
expect_file() {  # EXPECTED ACTUAL WHAT
  cmp "$1" "$2" || fail "$(basename "$2") is not as expected ($3)"
}

start_util 1

# A whole question with one send-keys, at full speed: every key lands.
keys q e
wait_for "[ Select Question ]"
keys Enter
wait_for "[ Edit Question ]"
keys q "What is the capital of France?" Enter 1 Paris Enter 2 Rome Enter 3 Madrid Enter 4 Berlin Enter End Up Enter
wait_for "    1  What is the capital of France?"
{ blank_question; question_bytes 1 "What is the capital of France?" "" Paris Rome Madrid Berlin 1 0 0; } > "$work/bank-1"
expect_file "$work/bank-1" "$dir/QUESTION.DAT" "the question typed at full speed"

# A paste of two lines into answer B: typed in whole, the line break a blank.
keys Enter
wait_for "[ Edit Question ]"
keys 2
wait_for "2 Rome░"
printf 'Top\nHat\n' | t load-buffer -b two -
t paste-buffer -p -b two -t keys
wait_for "2 Top Hat░"
keys Enter
wait_for " Edit Answer (C)"
# And onto the form's menu: nothing (as keys it would open line 1 and type).
printf 'qXYZ\r1\r' | t load-buffer -b menu -
t paste-buffer -p -b menu -t keys
keys Down
wait_for " Edit Answer (D)"
screen | grep -qF "Q What is the capital of France?" || fail "a paste on the menu changed the question"
keys End Up Enter
wait_for "    1  What is the capital of France?"
{ blank_question; question_bytes 1 "What is the capital of France?" "" Paris "Top Hat" Madrid Berlin 1 0 0; } \
  > "$work/bank-2"
expect_file "$work/bank-2" "$dir/QUESTION.DAT" "after the paste"
keys Escape
wait_for " Look at or Edit Questions Directly"

# A long import (its text comes slowly through a pipe): an Enter typed while
# it runs is dropped, so the box that says what it read waits for its own.
mkfifo "$dir/SLOW.TXT"
printf '%s\r\n' 'How many legs has a spider?' '' Six Eight Ten Twelve 2 0 0 '' > "$work/slow.txt"
exec 3<> "$dir/SLOW.TXT"  # held open, so the import waits for the text
keys r o
wait_for "[ Read Question File ]"
keys SLOW.TXT Enter
wait_for "Replace every question in the"
keys y
util_pid=$(ps -o pid= --ppid "$(t display -p -t keys '#{pane_pid}')" | tr -d ' ' | head -1)
for _ in $(seq 100); do
  ls -l "/proc/$util_pid/fd" 2>/dev/null | grep -qF SLOW.TXT && break
  sleep 0.05
done
ls -l "/proc/$util_pid/fd" | grep -qF SLOW.TXT || fail "the import did not open its text"
keys Enter  # typed while the import runs
sleep 0.5   # the import's source is slow: the utility is busy meanwhile
cat "$work/slow.txt" >&3
exec 3>&-
wait_for "1 question(s) read in"
keys Enter
wait_for " Overwrite or Append a Question Text File to the Question File"
{ blank_question; question_bytes 1 "How many legs has a spider?" "" Six Eight Ten Twelve 2 0 0; } > "$work/bank-3"
expect_file "$work/bank-3" "$dir/QUESTION.DAT" "after the slow import"
keys c
wait_for " Add/Delete/Change Questions in Question File"

# The player form filled with one send-keys.
keys p
wait_for "[ Select Player ]"
keys Enter
wait_for "[ Edit player ]"
keys Enter "Tess Tester" Enter Enter 03142024 Enter Enter 7 Enter Enter 3 Enter Enter 1 Enter Enter \
  Enter 2 Enter Enter 4 Enter Enter 1 Enter End Up Enter
wait_for "    1  Tess Tester"
{ player_bytes 0 "" 0 0 0 0 0 "  /  /    " 0 0; player_bytes 1 "Tess Tester" 2 1 7 3 4 "03/14/2024" 1 1; } \
  > "$work/players-1"
expect_file "$work/players-1" "$dir/PLAYERS.DAT" "the player form at full speed"
# INS and "Exit without Save" add no player.
keys Insert
wait_for "[ Edit player ]"
keys Enter "Not Kept" Enter Escape
wait_for "Save the changes to this player?"
keys n
wait_gone "[ Edit player ]"
expect_file "$work/players-1" "$dir/PLAYERS.DAT" "after INS left without saving"
keys Escape
wait_for " Add/Delete/Change Player attributes in Player FIle"
keys e
wait_for "Leave the Frothwit Utility?"
keys y
wait_exit
paste_switched "$work/raw-1"

# Told to end (SIGTERM): bracketed paste goes off all the same.
start_util 2
pid=$(ps -o pid= --ppid "$(t display -p -t keys '#{pane_pid}')" | tr -d ' ' | head -1)
[ -n "$pid" ] || fail "no fw_util process found"
kill -TERM "$pid"
wait_exit
paste_switched "$work/raw-2"

echo "PASS: fw_util keeps whole words and fast keys, pastes into fields only, drops keys typed during a long import"
