#!/usr/bin/env bash
# A sysop's session with fw_util in a real terminal, then the door playing
# on what it made. In an empty directory the sysop creates FROTHWIT.CFG in
# the configuration form, adds two questions in the question form, writes
# the bank to Question.Txt, edits the text file, reads it back replacing the
# bank and then appending to it, deletes a question, shuffles the bank and
# edits a player. Every file is compared byte for byte with the records it
# must hold; the shuffled bank must hold the same questions, each numbered
# by its position. Then frothwit /L plays one question for that player.
# Usage: editor_session.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
util="$build/fw_util"
door="$build/frothwit"
[ -x "$util" ] || { echo "FAIL: $util not built" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8

pane=util pane_prefix=fwutil
. "$(dirname "$0")/support/pane.bash"
dir="$work/door"
mkdir -p "$dir"

start_pane() {  # COMMAND: runs in the door directory; its exit code goes to exit-code
  tmux -L "$socket" kill-session -t util 2>/dev/null || true
  rm -f "$dir/exit-code"
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s util -x 80 -y 25 -c "$dir" \
    "stty -a > '$work/stty-before'; $1; echo \$? > '$work/exit-code.tmp'; stty -a > '$work/stty-after'; mv '$work/exit-code.tmp' '$dir/exit-code'; sleep 60"
}
wait_exit() {
  for _ in $(seq 150); do
    [ -f "$dir/exit-code" ] && { cat "$dir/exit-code"; return 0; }
    sleep 0.1
  done
  fail "the program did not end"
}
# Keys go as a user's do: several keys, or a whole word, in one send-keys;
# the script waits for what the screen shows, never for a fixed time.
keys() { tmux -L "$socket" send-keys -t util "$@"; }
type_text() { tmux -L "$socket" send-keys -t util -l "$1"; }

. "$(dirname "$0")/support/records.bash"

Q1=("What is the capital of France?" "" "Paris" "Rome" "Madrid" "Berlin" 1)
Q2=("How many legs has a spider?" "Count them all." "Six" "Eight" "Ten" "Twelve" 2)
Q3=("Which gas do green plants take in to make their food?" "" "Oxygen" "Carbon dioxide" "Nitrogen" "Helium" 2)
# q N QUESTION-ARRAY RIGHT WRONG: the record of that question at position N.
q() {
  local -n fields=$2
  question_bytes "$1" "${fields[0]}" "${fields[1]}" "${fields[2]}" "${fields[3]}" "${fields[4]}" "${fields[5]}" \
    "${fields[6]}" "$3" "$4"
}
block() {  # QUESTION-ARRAY RIGHT WRONG: its ten lines of text
  local -n fields=$1
  printf '%s\r\n' "${fields[0]}" "${fields[1]}" "${fields[2]}" "${fields[3]}" "${fields[4]}" "${fields[5]}" \
    "${fields[6]}" "$2" "$3" ""
}
expect_file() {  # EXPECTED-BYTES-FILE ACTUAL
  cmp "$1" "$2" || fail "$(basename "$2") is not as expected ($3)"
}

# --- the sysop's session ----------------------------------------------------
cp "$source_dir"/content/help/*.HLP "$dir/"
start_pane "TERM=xterm '$util'"
wait_for "Frothwit Editor Version 1.10"
wait_for "Q Question(s)"
expect_row 25 " Add/Delete/Change Questions in Question File"
[ "$(stat -c %s "$dir/QUESTION.DAT")" = 483 ] || fail "QUESTION.DAT was not created with its placeholder"
[ "$(stat -c %s "$dir/PLAYERS.DAT")" = 65 ] || fail "PLAYERS.DAT was not created with its placeholder"

# F1: the help for the main menu, and back.
before=$(screen | sed -n '2,24p')
keys F1
wait_for "[ Help System ]"
keys Enter
wait_for "FW_UTIL - THE MAIN MENU"
keys Escape
wait_for "Q Question(s)"
[ "$(screen | sed -n '2,24p')" = "$before" ] || fail "the help window did not give the screen back"

# The configuration form: the defaults, then our settings.
keys c
wait_for "[ Edit Configuration ]"
screen | grep -qF "BBS Name              : Your BBS Name" || fail "the form does not show the default BBS name"
keys Enter; type_text "Froth BBS"; keys Enter
keys Down Enter; type_text "Jo Sysop"; keys Enter
keys Down Enter; type_text "BULL.ASC"; keys Enter
keys Down Enter; type_text "BULL.ANS"; keys Enter
keys Down Enter                       # Init/Deinit Fossil: FALSE
wait_for "Init/Deinit Fossil    : FALSE"
keys Down Enter; type_text "30"; keys Enter
wait_for "Time Allowed in Door  : 30"
keys Down Enter                       # Reset Game Monthly?: FALSE
wait_for "Reset Game Monthly?   : FALSE"
keys Escape                           # leaving with changes asks first
wait_for "Save the changes to FROTHWIT.CFG?"
keys y
wait_for " Set Up Frothwit to Run with Your System"
printf 'Froth BBS\r\nJo Sysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n30\r\nN\r\n0\r\n' > "$work/cfg-expected"
expect_file "$work/cfg-expected" "$dir/FROTHWIT.CFG" "configuration"

# Two questions in the question form: one on the empty list's first row,
# one with Ins.
keys q
wait_for "[ Edit Question File ]"
keys e
wait_for "[ Select Question ]"
wait_for "    1 /     0"
keys F1 Enter                         # the list's own help page
wait_for "FW_UTIL - THE QUESTION BANK"
keys Escape
wait_for "    1 /     0"
keys Enter
wait_for "[ Edit Question ]"
keys q; type_text "${Q1[0]}"; keys Enter
keys 1; type_text "${Q1[2]}"; keys Enter
keys 2; type_text "${Q1[3]}"; keys Enter
keys 3; type_text "${Q1[4]}"; keys Enter
keys 4; type_text "${Q1[5]}"; keys Enter
keys End Up Enter                     # Save and Exit
wait_for "    1  What is the capital of France?"
keys Insert
wait_for "[ Edit Question ]"
keys q; type_text "${Q2[0]}"; keys Enter
keys Enter; type_text "${Q2[1]}"; keys Enter
keys 1; type_text "${Q2[2]}"; keys Enter
keys 2; type_text "${Q2[3]}"; keys Enter
keys 3; type_text "${Q2[4]}"; keys Enter
keys 4; type_text "${Q2[5]}"; keys Enter
keys '?' 2 Enter
keys End Up Enter
wait_for "    2  How many legs has a spider?"
wait_for "    2 /     2"
{ blank_question; q 1 Q1 0 0; q 2 Q2 0 0; } > "$work/bank-2"
expect_file "$work/bank-2" "$dir/QUESTION.DAT" "two questions from the form"
keys Escape
wait_for " Look at or Edit Questions Directly"

# Write the text file.
keys w
wait_for "[ Write Question File ]"
wait_for "Enter name of text file: Question.Txt"
keys Enter
wait_for " Create a Question Text File for easier editing"
{ block Q1 0 0; block Q2 0 0; } > "$work/text-2"
expect_file "$work/text-2" "$dir/Question.Txt" "the exported text"

# The sysop edits it: a counter changed, a third question added.
{ block Q1 5 0; block Q2 0 0; block Q3 0 0; } > "$dir/Question.Txt"

# Read it back, replacing the bank.
keys r
wait_for "Incoming Questions Should:"
keys o
wait_for "[ Read Question File ]"
keys Enter
wait_for "Replace every question in the"     # asked first, and the old bank kept
keys y
wait_for "3 question(s) read in"
keys Enter
wait_for " Overwrite or Append a Question Text File to the Question File"
{ blank_question; q 1 Q1 5 0; q 2 Q2 0 0; q 3 Q3 0 0; } > "$work/bank-3"
expect_file "$work/bank-3" "$dir/QUESTION.DAT" "after the import in overwrite mode"
expect_file "$work/bank-2" "$dir/QUESTION.DAT.BAK" "the bank kept before the overwrite"

# And once more, appended.
keys r
wait_for "Incoming Questions Should:"
keys a
wait_for "[ Read Question File ]"
keys Enter
wait_for "3 question(s) read in"
keys Enter
wait_for " Overwrite or Append a Question Text File to the Question File"
{ blank_question; q 1 Q1 5 0; q 2 Q2 0 0; q 3 Q3 0 0; q 4 Q1 5 0; q 5 Q2 0 0; q 6 Q3 0 0; } > "$work/bank-6"
expect_file "$work/bank-6" "$dir/QUESTION.DAT" "after the import in append mode"

# Delete question 4 (the second copy of the first question).
keys e
wait_for "    1 /     6"
keys Down Down Down Delete
wait_for "PERMENANTLY erase"
keys y
wait_for "    4 /     5"
wait_for "    4  How many legs has a spider?"
{ blank_question; q 1 Q1 5 0; q 2 Q2 0 0; q 3 Q3 0 0; q 4 Q2 0 0; q 5 Q3 0 0; } > "$work/bank-5"
expect_file "$work/bank-5" "$dir/QUESTION.DAT" "after deleting question 4"

# Shuffle.
keys r
wait_for "Number of passes?"
type_text "25"; keys Enter
wait_for "    1 /     5"
# The same five records, each numbered by its position.
records() {  # FILE: one line per question record, RecordNo left out
  local n size
  size=$(stat -c %s "$1")
  for ((n = 1; n < size / 483; n++)); do
    tail -c +$((n * 483 + 3)) "$1" | head -c 481 | od -An -tx1 | tr -d ' \n'
    echo
  done
}
[ "$(records "$dir/QUESTION.DAT" | sort)" = "$(records "$work/bank-5" | sort)" ] ||
  fail "the shuffled bank does not hold the same questions"
for n in 1 2 3 4 5; do
  [ "$(od -An -tu2 -j $((n * 483)) -N 2 "$dir/QUESTION.DAT" | tr -d ' ')" = "$n" ] ||
    fail "question $n of the shuffled bank has the wrong RecordNo"
done
cmp -s <(head -c 483 "$dir/QUESTION.DAT") <(blank_question) || fail "the shuffle touched the placeholder"
keys Escape
wait_for " Look at or Edit Questions Directly"
keys c
wait_for " Add/Delete/Change Questions in Question File"

# A player: Enter on the empty list's first row creates player 1.
keys p
wait_for "[ Select Player ]"
keys Enter
wait_for "[ Edit player ]"
wait_for "Last Date Played           :   /  /"
keys Enter; type_text "Tess Tester"; keys Enter
keys Enter; type_text "03142024"; keys Enter
wait_for "Last Date Played           : 03/14/2024"
keys Enter; type_text "7"; keys Enter        # right answers
keys Enter; type_text "3"; keys Enter        # wrong answers
keys Enter; type_text "9"; keys Enter        # last question: more than the bank holds, refused...
type_text "0"; keys Enter                    # ...so it is asked again
keys Enter                                   # recycled: Yes
keys Enter; type_text "13"; keys Enter; type_text "2"; keys Enter  # 13 beers refused, 2 taken
wait_for "Player has recycled?       : Yes"
keys End Up Enter
wait_for "    1  Tess Tester"
{ player_bytes 0 "" 0 0 0 0 0 "  /  /    " 0 0; player_bytes 1 "Tess Tester" 2 0 7 3 0 "03/14/2024" 1 0; } \
  > "$work/players-1"
expect_file "$work/players-1" "$dir/PLAYERS.DAT" "the player from the form"
keys Escape
wait_for " Add/Delete/Change Player attributes in Player FIle"  # the menu keeps its entry
keys e
wait_for "Leave the Frothwit Utility?"
keys y
[ "$(wait_exit)" = 0 ] || fail "fw_util did not end with exit code 0"
cmp -s "$work/stty-before" "$work/stty-after" || fail "fw_util left the terminal changed"

# --- the door plays on the result -------------------------------------------
if [ ! -x "$door" ]; then
  echo "PASS: the sysop's session (no door built to play on it)"
  exit 0
fi
cp "$source_dir/content/INSTRUCT.FW" "$source_dir/content/PASSOUT.ANS" "$source_dir/content/PASSOUT.ASC" "$dir/"
# Which question is first now, and its right answer's letter.
first=$(tail -c +$((483 + 4)) "$dir/QUESTION.DAT" | head -c "$(od -An -tu1 -j 485 -N 1 "$dir/QUESTION.DAT" | tr -d ' ')")
correct=$(od -An -tu1 -j $((483 + 154)) -N 1 "$dir/QUESTION.DAT" | tr -d ' ')
letter=$(printf "\\$(printf %03o $((64 + correct)))")
start_pane "$(fake_clock '2024-03-15 10:00:00') '$door' /L"
wait_for "What is your name:"
tmux -L "$socket" send-keys -t util "tess tester" Enter
wait_for "Do you wish ANSI graphics? (Y/n)"
keys n Enter
wait_for "Press Any Key to Continue:"
keys x
wait_for "Your Choice (Q, L, I, S) [Q]:"
screen | grep -qF "Your Score          : 7" || fail "the door does not show the score set in fw_util"
keys Enter
wait_for "Your Answer (A-D):"
screen | grep -qF "$first" || fail "the door did not ask question 1 ('$first')"
keys "$letter" Enter
wait_for "to reveal correct answer:"
keys Enter
wait_for "Your Choice (Q, L, I, S) [Q]:"
keys s Enter
wait_for "Top Belchers"
keys x
wait_for "Press Any Key to Continue:"
keys x
[ "$(wait_exit)" = 0 ] || fail "the door did not end with exit code 0"
# The day's beers started again on the new day; one right answer more; the
# first question counted once more as answered right.
{ player_bytes 0 "" 0 0 0 0 0 "  /  /    " 0 0; player_bytes 1 "Tess Tester" 0 1 8 3 1 "03/15/2024" 1 0; } \
  > "$work/players-2"
expect_file "$work/players-2" "$dir/PLAYERS.DAT" "after the door's session"
right=$(od -An -td2 -j $((483 + 459)) -N 2 "$dir/QUESTION.DAT" | tr -d ' ')
case "$first" in
  "What is the capital of France?") [ "$right" = 6 ] ;;
  *) [ "$right" = 1 ] ;;
esac || fail "question 1's right answers count is $right"
echo "PASS: the sysop's session with fw_util, and the door playing on its files"
