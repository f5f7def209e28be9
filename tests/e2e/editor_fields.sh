#!/usr/bin/env bash
# fw_util's fields and forms as a sysop meets them in a terminal: a
# 49-character bulletin path typed into its 35-column field (the field
# scrolls, the file keeps all of it), an 80-character path pasted (keys
# beyond it change nothing), Delete, Home and End; Esc on each form with and
# without changes (a question where there are changes, the file untouched
# on No); leaving the utility and replacing the bank from a text, each asked
# first, the old bank kept as QUESTION.DAT.BAK. Files are compared byte for
# byte; every step waits for what the screen shows.
# Usage: editor_fields.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
util="$build/fw_util"
[ -x "$util" ] || { echo "FAIL: $util not built" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8

pane=fields pane_prefix=fwfields
. "$(dirname "$0")/support/pane.bash"
. "$(dirname "$0")/support/records.bash"
dir="$work/door"
mkdir -p "$dir"
cp "$source_dir"/content/help/*.HLP "$dir/"

t() { tmux -L "$socket" "$@"; }
keys() { t send-keys -t fields "$@"; }
type_text() { t send-keys -t fields -l "$1"; }
paste_text() {  # TEXT: pasted as the terminal pastes (bracketed)
  printf '%s' "$1" | t load-buffer -b clip -
  t paste-buffer -p -b clip -t fields
}
start_util() {
  t kill-session -t fields 2>/dev/null || true
  rm -f "$dir/exit-code"
  t -f "$work/tmux.conf" new-session -d -s fields -x 80 -y 25 -c "$dir" \
    "TERM=xterm '$util'; echo \$? > '$dir/exit-code'; sleep 60"
  wait_for "Q Question(s)"
}
wait_exit() {
  for _ in $(seq 150); do
    [ -f "$dir/exit-code" ] && return 0
    sleep 0.1
  done
  fail "fw_util did not end"
}
expect_file() {  # EXPECTED ACTUAL WHAT
  cmp "$1" "$2" || fail "$(basename "$2") is not as expected ($3)"
}
cfg() {  # ASCII-PATH ANSI-PATH BBS-NAME: the file's eight lines
  printf '%s\r\n' "$3" "Jo Sysop" "$1" "$2" Y 30 N 0
}

path49=/srv/bbs/text/bulletins/archive/2024/rankings.asc
path80=/srv/bbs/text/bulletins/archive/2024/december/the-whole-month/rankings-full1.ans
[ ${#path49} = 49 ] && [ ${#path80} = 80 ] || fail "the test's paths have the wrong lengths"
cfg A.ASC A.ANS "Froth BBS" > "$dir/FROTHWIT.CFG"
start_util

# A 49-character path typed whole: the field shows its last 34 characters
# and the cursor after them, the form then its first 35, the file all 49.
keys c
wait_for "[ Edit Configuration ]"
keys Down Down Enter
wait_for "ASCII High Scores FIle: A.ASC"
type_text "$path49"
wait_for "ASCII High Scores FIle: ${path49:15:34}░"
keys Enter
wait_for "ASCII High Scores FIle: ${path49:0:35}"
# An 80-character path pasted into the ANSI field, three more keys after it
# that find the field full.
keys Down Enter
wait_for "ANSI  High Scores File: A.ANS"
paste_text "$path80"
wait_for "ANSI  High Scores File: ${path80:45:35}"
type_text "XYZ"
keys Enter
wait_for "ANSI  High Scores File: ${path80:0:35}"
# Delete, Home and End in the BBS name: "Froth BBS" becomes "oth BBS!".
keys Home Enter Home Delete Delete End
type_text "!"
keys Enter
wait_for "BBS Name              : oth BBS!"
keys End Enter  # Return to Main Menu: written
wait_for " Set Up Frothwit to Run with Your System"
cfg "$path49" "$path80" "oth BBS!" > "$work/cfg-1"
expect_file "$work/cfg-1" "$dir/FROTHWIT.CFG" "the long paths, Delete, Home and End"

# Esc without a change: no question, nothing written (the file's own form
# of line 5 stays as it is).
printf 'Froth BBS\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nyes\r\n30\r\nN\r\n0\r\n' > "$dir/FROTHWIT.CFG"
cp "$dir/FROTHWIT.CFG" "$work/cfg-2"
keys c
wait_for "[ Edit Configuration ]"
keys Escape
wait_for " Set Up Frothwit to Run with Your System"
screen | grep -qF "Save the changes" && fail "Esc without a change asked to save"
expect_file "$work/cfg-2" "$dir/FROTHWIT.CFG" "Esc without a change"
# Esc after a change: asked; No leaves the file, Yes writes it.
keys c
wait_for "[ Edit Configuration ]"
keys Home Enter
type_text "Other BBS"
keys Enter Escape
wait_for "Save the changes to FROTHWIT.CFG?"
keys n
wait_for " Set Up Frothwit to Run with Your System"
expect_file "$work/cfg-2" "$dir/FROTHWIT.CFG" "Esc after a change, No"
keys c
wait_for "[ Edit Configuration ]"
keys Home Enter
type_text "Other BBS"
keys Enter Escape
wait_for "Save the changes to FROTHWIT.CFG?"
keys y
wait_for " Set Up Frothwit to Run with Your System"
cfg A.ASC A.ANS "Other BBS" > "$work/cfg-3"
expect_file "$work/cfg-3" "$dir/FROTHWIT.CFG" "Esc after a change, Yes"

# The question form: a line of 75 characters (the 76th key finds it full),
# Delete in an answer, then Esc with changes answered No, and Yes.
line75=$(printf 'Which of these rivers flows through the most countries on its way to %s' "the sea")
[ ${#line75} = 76 ] || fail "the test's question line has the wrong length"
keys q
wait_for "[ Edit Question File ]"
keys e
wait_for "[ Select Question ]"
keys Enter
wait_for "[ Edit Question ]"
keys q
type_text "$line75"
keys Enter 1
type_text "Danube"
keys Enter 2
type_text "Rhine"
keys Enter 3
type_text "Volga"
keys Enter 4
type_text "XNile"
keys Home Delete Enter
wait_for "4 Nile"
keys End Up Enter  # Save and Exit
wait_for "    1  ${line75:0:40}"
{ blank_question; question_bytes 1 "${line75:0:75}" "" Danube Rhine Volga Nile 1 0 0; } > "$work/bank-1"
expect_file "$work/bank-1" "$dir/QUESTION.DAT" "the question with a full line"
keys Enter
wait_for "[ Edit Question ]"
keys 2
type_text "Elbe"
keys Enter Escape
wait_for "Save the changes to this question?"
keys n
wait_for "    1 /     1"
expect_file "$work/bank-1" "$dir/QUESTION.DAT" "the question left with Esc and No"
keys Enter
wait_for "[ Edit Question ]"
keys 2
type_text "Elbe"
keys Enter Escape
wait_for "Save the changes to this question?"
keys y
wait_for "    1 /     1"
{ blank_question; question_bytes 1 "${line75:0:75}" "" Danube Elbe Volga Nile 1 0 0; } > "$work/bank-2"
expect_file "$work/bank-2" "$dir/QUESTION.DAT" "the question left with Esc and Yes"
keys Escape
wait_for " Look at or Edit Questions Directly"

# Reading a text over the bank asks; No leaves it, Yes replaces it and
# keeps the old one.
printf '%s\r\n' "What is the largest planet of the solar system?" "" Jupiter Saturn Earth Mars 1 0 0 "" \
  > "$dir/Question.Txt"
keys r
wait_for "Incoming Questions Should:"
keys o
wait_for "[ Read Question File ]"
keys Enter
wait_for "Replace every question in the"
keys n
wait_for " Overwrite or Append a Question Text File to the Question File"
expect_file "$work/bank-2" "$dir/QUESTION.DAT" "an overwrite answered No"
[ -e "$dir/QUESTION.DAT.BAK" ] && fail "an overwrite answered No kept a backup"
keys r
wait_for "Incoming Questions Should:"
keys o
wait_for "[ Read Question File ]"
keys Enter
wait_for "Replace every question in the"
keys y
wait_for "1 question(s) read in"
keys Enter
wait_for " Overwrite or Append a Question Text File to the Question File"
expect_file "$work/bank-2" "$dir/QUESTION.DAT.BAK" "the bank kept before the overwrite"
{ blank_question; question_bytes 1 "What is the largest planet of the solar system?" "" Jupiter Saturn Earth Mars 1 0 0; } \
  > "$work/bank-3"
expect_file "$work/bank-3" "$dir/QUESTION.DAT" "the bank read from the text"
# The randomize prompt leaves on Esc: no progress box, the bank as it was.
keys e
wait_for "[ Select Question ]"
keys r
wait_for "Number of passes?"
keys Escape
wait_gone "Number of passes?"
screen | grep -qF "Randomizing" && fail "Esc in the randomize prompt shuffled"
expect_file "$work/bank-3" "$dir/QUESTION.DAT" "the randomize prompt left with Esc"
keys Escape
wait_for " Look at or Edit Questions Directly"
keys c
wait_for " Add/Delete/Change Questions in Question File"

# The player form: Esc without a change asks nothing and adds nobody;
# with one it asks, and Yes saves.
keys p
wait_for "[ Select Player ]"
keys Enter
wait_for "[ Edit player ]"
keys Escape
wait_gone "[ Edit player ]"
screen | grep -qF "Save the changes" && fail "Esc on an unchanged player asked to save"
keys Enter
wait_for "[ Edit player ]"
keys Enter
type_text "Tess Tester"
keys Enter Escape
wait_for "Save the changes to this player?"
keys y
wait_for "    1  Tess Tester"
{ player_bytes 0 "" 0 0 0 0 0 "  /  /    " 0 0; player_bytes 1 "Tess Tester" 0 0 0 0 0 "  /  /    " 0 0; } \
  > "$work/players-1"
expect_file "$work/players-1" "$dir/PLAYERS.DAT" "the player left with Esc and Yes"
keys Escape
wait_for " Add/Delete/Change Player attributes in Player FIle"

# Leaving asks: No stays, Yes ends with 0.
keys e
wait_for "Leave the Frothwit Utility?"
keys n
wait_gone "Leave the Frothwit Utility?"
[ -e "$dir/exit-code" ] && fail "fw_util ended on No"
keys Escape
wait_for "Leave the Frothwit Utility?"
keys y
wait_exit
[ "$(cat "$dir/exit-code")" = 0 ] || fail "fw_util ended with $(cat "$dir/exit-code")"

echo "PASS: long, pasted and edited fields kept whole; Esc, leaving and replacing the bank each ask first"
