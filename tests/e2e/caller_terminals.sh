#!/usr/bin/env bash
# Callers on today's terminals. The door runs as a standard I/O door in a
# tmux pane, which is then the caller's terminal: a UTF-8 terminal that
# answers cursor requests and, like xterm, does not home the cursor on a
# clear screen. The door finds the UTF-8 terminal by itself and its screens
# land on their rows; with /CP437 the pane gets the code page 437 bytes. A
# telnet caller in a taller terminal gets the screen back whole after a
# chat. A scripted caller that sends CR LF for Enter and DEL for Backspace,
# and a cursor key now and then, plays three questions and scores three.
# Usage: caller_terminals.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
. "$(dirname "$0")/support/line_e2e.bash"
require_tools socat telnet ss

bank="$source_dir/content/questions.txt"
# The letter (lower case) of question n's right answer in the bank.
right_letter() {
  local n
  n=$(sed -n "$((($1 - 1) * 10 + 7))p" "$bank" | tr -d '\r')
  printf "\\$(printf %03o $((96 + n)))"
}
rule=$(printf '\xe2\x95\x90%.0s' $(seq 79))  # 79 times U+2550, the double rule

# A door directory with the shipped instructions (boxes and rules in CP437).
door_dir() {
  make_door_dir "$1"
  cp "$source_dir/content/INSTRUCT.FW" "$1/"
  write_door_sys "$1" 38400 "QUIZ PLAYER"
}

# A standard I/O call in the pane; what the door sends is kept in DIR/raw.
stdio_call() {  # DIR SWITCHES...
  local dir=$1
  shift
  start_pane "$dir" "sleep 0.3; printf 'BBS text before the door\r\n'; $door DOOR.SYS /STDIO $*"
  tmux -L "$socket" pipe-pane -t door -o "cat >> '$dir/raw'"
}

# --- A UTF-8 terminal, found by asking it.
dir="$work/utf8"
door_dir "$dir"
stdio_call "$dir"
wait_for "Press Any Key to Continue:"
screen | grep -qF "toilet?" || fail "no opening cartoon"
screen | grep -qF "▀▀▀▀▀▀▀▀" || fail "the cartoon's blocks are not shown as blocks"
keys Space
wait_for "Are you sure that you wish to play? (y/N):"
# Every screen starts at the top: the cursor is homed after the clear.
expect_row 1 " Frothwit Door Ver 1.10   Copyright (C) the Frothwit team   Timeleft:"
keys y Enter
wait_for "HOW TO PLAY FROTHWIT"
expect_row 1 "$rule"
expect_row 2 "                            HOW TO PLAY FROTHWIT"
expect_row 3 "$rule"
# A key at each page's prompt, and only there, until the menu comes.
for _ in $(seq 10); do
  for _ in $(seq 300); do
    screen | grep -qF -e "Your Choice (Q, L, I, S) [Q]:" -e "Press Any Key to Continue:" && break
    sleep 0.1
  done
  screen | grep -qF "Your Choice (Q, L, I, S) [Q]:" && break
  before=$(screen)
  keys Space
  for _ in $(seq 300); do
    [ "$(screen)" != "$before" ] && break
    sleep 0.1
  done
done
wait_for "Your Choice (Q, L, I, S) [Q]:"
expect_row 3 "               Frothwit is presented to you by Ostrand Software"
row 5 | grep -q "^Question \]═*$" || fail "row 5 is not the question rule: '$(row 5)'"
expect_row 15 "Your Score:     0   Number of Beers Today:  0   Total Beers:     0"
row 22 | grep -qF "Your Choice (Q, L, I, S) [Q]:" || fail "the prompt is not on row 22: '$(row 22)'"
keys s Enter
wait_for "Press Any Key to Continue:"
keys Space
wait_for "Now returning you to Test BBS..."
row 1 | grep -qF "╔═════" || fail "the goodbye box is not on row 1: '$(row 1)'"
row 6 | grep -qF "╚═════" || fail "the goodbye box does not end on row 6: '$(row 6)'"
keys Space
[ "$(wait_exit "$dir")" = 0 ] || fail "the UTF-8 call did not end with 0"
grep -qF "$(printf '\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90')" "$dir/raw" || fail "no UTF-8 rule went to the caller"
LC_ALL=C grep -q "$(printf '\xcd\xcd')" "$dir/raw" && fail "CP437 bytes went to a UTF-8 caller"

# --- The same caller with /CP437: the bytes as the door has them.
dir="$work/cp437"
door_dir "$dir"
stdio_call "$dir" /CP437
wait_for "Press Any Key to Continue:"
keys Space
wait_for "(y/N):"
keys y Enter
wait_for "HOW TO PLAY FROTHWIT"
# tmux shows nothing for bytes that are not UTF-8: the rule rows stay empty.
expect_row 1 ""
expect_row 2 "                            HOW TO PLAY FROTHWIT"
screen | grep -qF "═" && fail "a CP437 caller got UTF-8 characters"
LC_ALL=C grep -q "$(printf '\xcd\xcd\xcd')" "$dir/raw" || fail "the CP437 rule did not go to the caller"
LC_ALL=C grep -q "$(printf '\xe2\x95\x90')" "$dir/raw" && fail "UTF-8 went to a CP437 caller"
tmux -L "$socket" kill-session -t door

# --- A whole round typed with CR LF and DEL, cursor keys in between.
dir="$work/keys"
make_door_dir "$dir"
write_door_sys "$dir" 38400 "QUIZ PLAYER"
script=('expect:Press Any Key to Continue:' 'send: '
  'expect:wish to play\? \(y/N\):' 'send:y\r\n')
for n in 1 2 3; do
  script+=('expect:Your Choice \(Q, L, I, S\) \[Q\]:' 'send:\x1b[Aq\r\n'
    'expect:Your Answer \(A-D\):' "send:x\\x7f$(right_letter $n)\\x1bOP\\r\\n"
    'expect:to reveal correct answer:' 'send:\r\n')
done
script+=('expect:Your Choice \(Q, L, I, S\) \[Q\]:' 'send:s\r\n'
  'expect:Press Any Key to Continue:' 'send:\x1b[B'
  'expect:Now returning you to Test BBS\.\.\.'
  'expect:Press Any Key to Continue:' 'send:x'
  'wait-exit:10')
(cd "$dir" && python3 "$caller" --log "$dir/caller.log" --status "$dir/status" --script "${script[@]}" \
  -- "$door" DOOR.SYS /STDIO) || fail "the call typed with CR LF and DEL did not go through"
[ "$(cat "$dir/status")" = 0 ] || fail "the door ended with $(cat "$dir/status")"
[ "$(player_field "$dir/PLAYERS.DAT" 1 score)" = 3 ] ||
  fail "three right answers typed with CR LF and DEL scored $(player_field "$dir/PLAYERS.DAT" 1 score)"
[ "$(player_field "$dir/PLAYERS.DAT" 1 lastq)" = 3 ] || fail "the player did not get three questions"
LC_ALL=C grep -qF "[A" "$dir/caller.log" && fail "a cursor key was echoed as text"
expect_no_door_left "$dir"

# --- Chat with a telnet caller whose terminal is taller than the door's screen.
dir="$work/chat"
make_door_dir "$dir"
write_door32 "$dir" 2 3 38400 "QUIZ PLAYER"
port=$(free_port)
bbs "$dir" "$port"
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s caller -x 80 -y 40 "exec telnet 127.0.0.1 $port"
cwait_for "Press Any Key to Continue:"
ckeys Space
cwait_for "(y/N):"
ckeys y Enter
cwait_for "Your Choice (Q, L, I, S) [Q]:"
# Row 1 holds the minutes, which may change meanwhile.
below_top() { cscreen | tail -n +2; }
before=$(below_top)
[ "$(crow 15)" = "Your Score:     0   Number of Beers Today:  0   Total Beers:     0" ] ||
  cfail "the caller's menu is not on its rows"
row 25 | grep -qF "ALT-F1 for HELP    UTF-8" || fail "the status bar does not tell the caller's UTF-8: '$(row 25)'"
keys M-c
wait_for "SYSOP has entered chat mode"
for n in $(seq 45); do keys "chat line $n" Enter; done
cwait_for "chat line 45"
keys M-c
wait_gone "chat line"
for _ in $(seq 50); do [ "$(below_top)" = "$before" ] && break; sleep 0.1; done
[ "$(below_top)" = "$before" ] || cfail "the caller's screen is not what it was before the chat"
cscreen | grep -qF "chat line" && cfail "chat lines were left on the caller's screen"
ckeys s Enter
cwait_for "Press Any Key to Continue:"
ckeys Space
cwait_for "Now returning you to Test BBS..."
ckeys Space
[ "$(wait_exit "$dir")" = 0 ] || fail "the telnet call did not end with 0"
echo "PASS: a UTF-8 terminal is found and gets its characters, screens start at the top, /CP437 sends the bytes as they are, CR LF and DEL play and score, the screen comes back whole after a chat"
