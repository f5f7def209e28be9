#!/usr/bin/env bash
# The door on a serial line: a socat pty pair stands in for the null-modem
# cable, FROTHWIT_COM1 names the door's end, a scripted caller plays on the
# other end. The door runs on a terminal of its own (the sysop's), which
# mirrors the call with the status bar, and the sysop's keys work during the
# call. The caller hangs up at the answer
# prompt: the door ends within a few seconds, the player saved, nothing left
# behind. A second call at 2400 bps is measured on the caller's side: no
# clock second carries more than 241 characters.
# Usage: line_serial.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
. "$(dirname "$0")/support/line_e2e.bash"
require_tools socat

socat_pid=""
stop_cable() { [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null; socat_pid=""; }
trap 'stop_cable; cleanup' EXIT

# cable DIR: the pty pair, DIR/door.tty and DIR/caller.tty.
cable() {
  socat pty,raw,echo=0,link="$1/door.tty" pty,raw,echo=0,link="$1/caller.tty" 2>"$1/socat.log" &
  socat_pid=$!
  for _ in $(seq 50); do [ -e "$1/door.tty" ] && [ -e "$1/caller.tty" ] && return 0; sleep 0.1; done
  fail "socat made no pty pair"
}

dir="$work/serial"
make_door_dir "$dir"
write_door_sys "$dir" 38400 "QUIZ PLAYER"
cable "$dir"
start_pane "$dir" "FROTHWIT_COM1='$dir/door.tty' '$door' DOOR.SYS"
python3 "$caller" --tty "$dir/caller.tty" --log "$dir/caller.log" --script \
  'expect:Press Any Key to Continue:' 'send: ' \
  'expect:Are you sure that you wish to play\? \(y/N\):' 'send:y\r' \
  'expect:Your Choice \(Q, L, I, S\) \[Q\]:' 'send:q\r' \
  'expect:Your Answer \(A-D\):' 'sleep:3' 'hangup' &
caller_pid=$!
# The sysop's terminal mirrors the call, with the status bar below it.
wait_for "Your Answer (A-D):"
screen | grep -qF "Vitamin D" || fail "the question is not mirrored on the sysop's screen"
row 25 | grep -qF "Quiz Player" || fail "no status bar with the caller's name: '$(row 25)'"
# The sysop's keys work during the call: Up gives the caller a minute.
row 25 | grep -qF "Timeleft: 45" || fail "the status bar does not show 45 minutes: '$(row 25)'"
keys Up
wait_for "Timeleft: 46"
wait "$caller_pid" || fail "the scripted caller failed"
hung_up=$(now)
# The far end hung up; socat holds both ptys open, so the cable goes dead
# only when it stops: then the door's pty hangs up, as a modem drops DCD.
stop_cable
[ "$(wait_exit "$dir")" = 2 ] || fail "the door did not end with 2 (carrier lost)"
took=$(elapsed_since "$hung_up")
within "$took" 3 || fail "the door took ${took}s to end after the hang-up"
expect_session_ended_cleanly "$dir" "Quiz Player" 1
expect_terminal_restored "$dir"
screen | grep -qF "Carrier Lost..." || fail "the sysop was not told of the lost carrier"
expect_no_door_left "$dir"

# Pacing at 2400 bps, seen by the caller: the opening cartoon and the intro
# are several seconds of output.
dir="$work/paced"
make_door_dir "$dir"
write_door_sys "$dir" 2400 "SLOW CALLER"
cable "$dir"
# The caller is on the line before the door starts, so every byte is timed
# as it arrives.
python3 "$caller" --tty "$dir/caller.tty" --pace "$dir/pace" --script \
  'expect:Press Any Key to Continue::60' 'send: ' \
  'expect:wish to play\? \(y/N\)::20' 'hangup' &
caller_pid=$!
sleep 0.5
start_pane "$dir" "FROTHWIT_COM1='$dir/door.tty' '$door' DOOR.SYS"
wait "$caller_pid" || fail "the paced call did not go through"
stop_cable
wait_exit "$dir" >/dev/null
seconds=$(wc -l < "$dir/pace")
most=$(sort -n -k2 "$dir/pace" | tail -1 | cut -d' ' -f2)
[ "$seconds" -ge 5 ] || fail "the paced output took only $seconds seconds"
[ "$most" -le 241 ] || fail "a clock second carried $most characters at 2400 bps: $(tr '\n' ' ' < "$dir/pace")"
[ "$most" -ge 200 ] || fail "the paced line ran at only $most characters a second"
echo "PASS: a serial caller plays, hangs up, and the door ends cleanly; 2400 bps carries at most $most characters a second"
