#!/usr/bin/env bash
# The door on the sockets a board hands over without a telnet of its own.
# rlogin: socat accepts on 127.0.0.1 (support/door32_launch.sh gives the
# socket to the door as descriptor 3, /RLOGIN:3, no drop file), and Debian's
# rlogin client, in a tmux pane of its own, logs in as a door server's
# "[TAG]name", plays a question and is killed at the menu: the call ends
# with the player saved under the name and its tag. A socket a BBS relays
# (/SOCKET:3 /RAW): a scripted caller that would show any telnet command
# plays a question; nothing but the game's text reaches it.
# Usage: line_rlogin.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
. "$(dirname "$0")/support/line_e2e.bash"
require_tools socat rlogin ss

dir="$work/rlogin"
make_door_dir "$dir"
echo "/RLOGIN:3 5" > "$dir/door-args"
port=$(free_port)
bbs "$dir" "$port"
tmux -L "$socket" new-session -d -s caller -x 80 -y 25 "exec env TERM=xterm rlogin -p $port -l '[MOON]ada' 127.0.0.1"

cwait_for "Press Any Key to Continue:"
cscreen | grep -qF "toilet?" || cfail "no opening cartoon on the caller's screen"
ckeys Space
cwait_for "Are you sure that you wish to play? (y/N):"
ckeys y Enter
caller_answers_first_question
cscreen | grep -qF "Your Score:     1" || cfail "the score line does not show the point"
# The sysop's terminal shows the call, with the caller's name and tag.
wait_for "Your Score:     1"
row 25 | grep -qF "[moon]ada" || fail "no status bar with the caller's name: '$(row 25)'"

kill -9 "$(tmux -L "$socket" display -p -t caller '#{pane_pid}')"
[ "$(wait_exit "$dir")" = 2 ] || fail "the rlogin call did not end with 2 (carrier lost)"
expect_session_ended_cleanly "$dir" "[moon]ada" 1
[ "$(player_field "$dir/PLAYERS.DAT" 1 score)" = 1 ] || fail "the right answer did not score"

expect_no_door_left "$dir"

# A relayed socket: the caller's log holds every byte it received, telnet
# commands included (the scripted caller strips them only for its matching).
dir="$work/raw"
make_door_dir "$dir"
write_door32 "$dir" 2 3 38400 "RELAYED CALLER"
echo "DOOR32.SYS /RAW" > "$dir/door-args"
port=$(free_port)
bbs "$dir" "$port"
python3 "$caller" --tcp "127.0.0.1:$port" --raw-log "$dir/received" --script \
  'expect:Press Any Key to Continue::60' 'send: ' \
  'expect:wish to play\? \(y/N\)::20' 'send:y\r' \
  'expect:Your Choice \(Q, L, I, S\) \[Q\]::20' 'send:q\r' \
  'expect:Your Answer \(A-D\)::20' 'send:b\r' \
  'expect:to reveal correct answer::20' 'send:\r' \
  'expect:Your Choice \(Q, L, I, S\) \[Q\]::20' 'hangup' || fail "the relayed call did not go through"
[ "$(wait_exit "$dir")" = 2 ] || fail "the relayed call did not end with 2 (carrier lost)"
python3 - "$dir/received" <<'PY' || fail "telnet commands reached a relayed socket's caller"
import sys
data = open(sys.argv[1], "rb").read()
# The telnet offer a door makes on its own socket: IAC WILL or IAC DO.
sys.exit(1 if not data or b"\xff\xfb" in data or b"\xff\xfd" in data else 0)
PY
expect_session_ended_cleanly "$dir" "Relayed Caller" 1
expect_no_door_left "$dir"
echo "PASS: an rlogin client plays as '[MOON]ada' (saved as '[moon]ada') and its death ends the call cleanly; a relayed socket's caller gets no telnet"
