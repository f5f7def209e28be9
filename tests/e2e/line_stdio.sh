#!/usr/bin/env bash
# The door as a standard I/O door: started on a fresh pty (cooked, as a BBS
# hands it over) with /STDIO and a DOOR.SYS naming COM1:, a scripted caller
# on the pty's other side. One call plays a question and stops; nothing of
# the sysop's console reaches the caller. Other calls hang up at the answer
# prompt, in the middle of a file display at 2400 bps, and after a burst of
# line noise: each time the door ends within two or three seconds through
# its end steps.
# Usage: line_stdio.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
. "$(dirname "$0")/support/line_e2e.bash"

# A whole call: intro, newcomer's question, one question answered right,
# stop, the rankings, goodbye.
dir="$work/played"
make_door_dir "$dir"
write_door_sys "$dir" 38400 "QUIZ PLAYER"
(cd "$dir" && python3 "$caller" --log "$dir/caller.log" --status "$dir/status" --script \
  'expect:Press Any Key to Continue:' 'send: ' \
  'expect:Are you sure that you wish to play\? \(y/N\):' 'send:y\r' \
  'expect:Your Choice \(Q, L, I, S\) \[Q\]:' 'send:q\r' \
  'expect:Your Answer \(A-D\):' 'send:b\r' \
  'expect:to reveal correct answer:' 'send:\r' \
  'expect:Your Choice \(Q, L, I, S\) \[Q\]:' 'send:s\r' \
  'expect:Press Any Key to Continue:' 'send: ' \
  'expect:Now returning you to Test BBS\.\.\.' \
  'expect:Press Any Key to Continue:' 'send:x' \
  'wait-exit:10' \
  -- "$door" DOOR.SYS /STDIO) || fail "the scripted call did not go through"
[ "$(cat "$dir/status")" = 0 ] || fail "the door ended with $(cat "$dir/status")"
expect_session_ended_cleanly "$dir" "Quiz Player" 1
[ "$(player_field "$dir/PLAYERS.DAT" 1 score)" = 1 ] || fail "the right answer did not score"
# Headless: the sysop's status lines went nowhere, the caller got the game.
grep -qF "Vitamin D" "$dir/caller.log" || fail "the caller did not get the question"
for local_only in "Reading door drop file" "Fossil driver initialized" "Reading configuration file"; do
  grep -qF "$local_only" "$dir/caller.log" && fail "the caller got the console line '$local_only'"
done
expect_no_door_left "$dir"

# The caller hangs up at the answer prompt.
dir="$work/hangup"
make_door_dir "$dir"
write_door_sys "$dir" 38400 "QUIZ PLAYER"
(cd "$dir" && python3 "$caller" --status "$dir/status" --script \
  'expect:Press Any Key to Continue:' 'send: ' \
  'expect:wish to play\? \(y/N\):' 'send:y\r' \
  'expect:Your Choice \(Q, L, I, S\) \[Q\]:' 'send:q\r' \
  'expect:Your Answer \(A-D\):' \
  'hangup' 'wait-exit:2' \
  -- "$door" DOOR.SYS /STDIO) || fail "the door did not end within two seconds of the hang-up"
expect_session_ended_cleanly "$dir" "Quiz Player" 1
expect_no_door_left "$dir"

# A hang-up in the middle of the instructions, sent at 2400 bps.
dir="$work/display"
make_door_dir "$dir"
for n in $(seq 60); do printf 'Instruction line %d of a long explanation of the game.\r\n' "$n"; done > "$dir/INSTRUCT.FW"
write_door_sys "$dir" 2400 "QUIZ PLAYER"
(cd "$dir" && python3 "$caller" --status "$dir/status" --script \
  'expect:Press Any Key to Continue::60' 'send: ' \
  'expect:wish to play\? \(y/N\)::20' 'send:y\r' \
  'expect:Instruction line 3 ' 'hangup' 'wait-exit:3' \
  -- "$door" DOOR.SYS /STDIO) || fail "the door did not end within three seconds of a hang-up in a display"
expect_session_ended_cleanly "$dir" "Quiz Player" 0
expect_no_door_left "$dir"

# Line noise at the menu: thousands of arbitrary bytes, then the hang-up.
# The door reads through the noise at once, so the keys in it (an S and
# Enter among them) may play the call to its end before the hang-up: either
# way it ends through its end steps.
dir="$work/noise"
make_door_dir "$dir"
write_door_sys "$dir" 38400 "QUIZ PLAYER"
(cd "$dir" && python3 "$caller" --status "$dir/status" --script \
  'expect:Press Any Key to Continue:' 'send: ' \
  'expect:wish to play\? \(y/N\):' 'send:y\r' \
  'expect:Your Choice \(Q, L, I, S\) \[Q\]:' 'noise:5000' 'sleep:2' 'hangup' 'wait-exit:3' \
  -- "$door" DOOR.SYS /STDIO) || fail "the door did not survive line noise and end on the hang-up"
case "$(cat "$dir/status")" in
  0 | 2) ;;
  *) fail "after line noise and the hang-up the door ended with $(cat "$dir/status")" ;;
esac
[ "$(player_field "$dir/PLAYERS.DAT" 1 name)" = "Quiz Player" ] || fail "after line noise the player was not saved"
[ ! -e "$dir/LOCK.FW" ] || fail "after line noise the node lock was left behind"
expect_no_door_left "$dir"
# Garbled answers from the caller's terminal (a cursor report with negative
# numbers, one with thirteen parameters, one of 4 KB) at "Press Any Key" and
# before the answer to the new player's question: each is dropped whole and
# the keys after it count. A byte of one taken as a key would end "Press Any
# Key" early and put a stray character in the y/N field (the caller would
# then have declined and never reach the menu).
dir="$work/reports"
make_door_dir "$dir"
write_door_sys "$dir" 38400 "QUIZ PLAYER"
reports='\x1b[-1;-1R\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13R\x1b['"$(printf '7%.0s' $(seq 4096))"';5R'
(cd "$dir" && python3 "$caller" --status "$dir/status" --script \
  'expect:Press Any Key to Continue:' "send:$reports" 'sleep:1' 'send: ' \
  'expect:wish to play\? \(y/N\):' "send:${reports}y\r" \
  'expect:Your Choice \(Q, L, I, S\) \[Q\]:' 'hangup' 'wait-exit:3' \
  -- "$door" DOOR.SYS /STDIO) || fail "the keys after garbled terminal reports did not count"
expect_no_door_left "$dir"

# A BBS that leaves out /STDIO and writes speed 0: COM1 has no caller on it
# here (no modem, or the machine's console), so the door takes standard I/O
# as the caller's line and says so in the log; the caller gets the game and
# none of the console. Unpaced, a 50 KB display file comes at once (each
# page well within two seconds; the benchmark holds the real figure).
dir="$work/found"
make_door_dir "$dir"
for n in $(seq 660); do printf 'Instruction line %d, a long explanation of the game for the patient.\r\n' "$n"; done > "$dir/INSTRUCT.FW"
write_door_sys "$dir" 0 "QUIZ PLAYER"
sed -i '21s/.*/255\r/' "$dir/DOOR.SYS"  # pages of 254 lines
(cd "$dir" && unset FROTHWIT_COM1 && python3 "$caller" --log "$dir/caller.log" --status "$dir/status" --script \
  'expect:Press Any Key to Continue:' 'send: ' \
  'expect:wish to play\? \(y/N\):' 'send:y\r' \
  'expect:Press Any Key to Continue::2' 'send: ' \
  'expect:Press Any Key to Continue::2' 'send: ' \
  'expect:Your Choice \(Q, L, I, S\) \[Q\]::2' \
  'hangup' 'wait-exit:3' \
  -- "$door" DOOR.SYS) || fail "the door without /STDIO did not serve the caller on standard I/O"
grep -qF "Instruction line 660," "$dir/caller.log" || fail "the caller did not get the whole display file"
grep -qF "the caller's line is standard input and output" "$dir/FROTHWIT.LOG" ||
  fail "the log does not say the caller's line is standard I/O: $(cat "$dir/FROTHWIT.LOG")"
grep -qF "Reading door drop file" "$dir/caller.log" && fail "the caller got the console's lines"
expect_no_door_left "$dir"
echo "PASS: a standard I/O caller plays; hang-ups at a prompt, in a display and after line noise end the call cleanly; without /STDIO the door finds the caller on standard I/O"
