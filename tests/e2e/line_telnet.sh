#!/usr/bin/env bash
# The door on a telnet socket it inherits: a small launcher (socat on
# 127.0.0.1, support/door32_launch.sh) accepts the connection, and the door
# starts with the socket as descriptor 3, named by DOOR32.SYS (comm type 2).
# Debian's telnet client, in a tmux pane of its own, plays a question; its
# screen is read back with capture-pane, so a real terminal emulator renders
# what the door sent. The sysop's terminal mirrors the call with the status
# bar. Killing the client ends the call within a few seconds with the player
# saved. A second call at 2400 bps is measured on the receiving side.
# Usage: line_telnet.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
. "$(dirname "$0")/support/line_e2e.bash"
require_tools socat telnet ss

dir="$work/telnet"
make_door_dir "$dir"
write_door32 "$dir" 2 3 38400 "QUIZ PLAYER"
port=$(free_port)
bbs "$dir" "$port"
tmux -L "$socket" new-session -d -s caller -x 80 -y 25 "exec telnet 127.0.0.1 $port"

cwait_for "Press Any Key to Continue:"
cscreen | grep -qF "toilet?" || cfail "no opening cartoon on the caller's screen"
ckeys Space
cwait_for "Are you sure that you wish to play? (y/N):"
# (A BBS terminal homes the cursor at ESC [2J; this client, like xterm,
# does not, so the rows are not checked where the door relies on it.)
cscreen | grep -qF " Frothwit Door Ver 1.10   Copyright (C) the Frothwit team   Timeleft:" ||
  cfail "no top line in white on blue"
ckeys y Enter
caller_answers_first_question
cscreen | grep -qF "Your Score:     1   Number of Beers Today:  0   Total Beers:     0" ||
  cfail "the score line does not show the point"
# The sysop's terminal shows the same call, and the status bar.
wait_for "Your Score:     1"
row 25 | grep -qF "Quiz Player" || fail "no status bar with the caller's name: '$(row 25)'"

# The caller's client dies at the menu.
kill -9 "$(tmux -L "$socket" display -p -t caller '#{pane_pid}')"
killed=$(now)
[ "$(wait_exit "$dir")" = 2 ] || fail "the door did not end with 2 (carrier lost)"
took=$(elapsed_since "$killed")
within "$took" 3 || fail "the door took ${took}s to end after the client died"
expect_session_ended_cleanly "$dir" "Quiz Player" 1
[ "$(player_field "$dir/PLAYERS.DAT" 1 score)" = 1 ] || fail "the right answer did not score"
expect_no_door_left "$dir"

# The socket named on the command line (/SOCKET:3) with a DOOR.SYS that
# gives speed 0, as telnet BBSes write it: the real client plays a question
# at the line's own speed.
dir="$work/switch"
make_door_dir "$dir"
write_door_sys "$dir" 0 "SOCKET PLAYER"
port=$(free_port)
echo "DOOR.SYS /SOCKET:3" > "$dir/door-args"
bbs "$dir" "$port"
tmux -L "$socket" new-session -d -s caller -x 80 -y 25 "exec telnet 127.0.0.1 $port"
cwait_for "Press Any Key to Continue:"
ckeys Space
cwait_for "Are you sure that you wish to play? (y/N):"
ckeys y Enter
cwait_for "Your Choice (Q, L, I, S) [Q]:"
ckeys q Enter
cwait_for "Your Answer (A-D):"
ckeys b Enter
cwait_for "to reveal correct answer:"
ckeys Enter
cwait_for "Your Score:     1"
kill -9 "$(tmux -L "$socket" display -p -t caller '#{pane_pid}')"
[ "$(wait_exit "$dir")" = 2 ] || fail "the /SOCKET call did not end with 2 (carrier lost)"
expect_session_ended_cleanly "$dir" "Socket Player" 1
expect_no_door_left "$dir"

# 2400 bps with /PACE, measured by a caller that times every byte it
# receives. (Without /PACE a telnet line is not paced: the first call's
# 38400 above is only the BBS's figure.)
dir="$work/paced"
make_door_dir "$dir"
write_door32 "$dir" 2 3 2400 "SLOW CALLER"
echo "DOOR32.SYS /PACE" > "$dir/door-args"
port=$(free_port)
bbs "$dir" "$port"
python3 "$caller" --tcp "127.0.0.1:$port" --pace "$dir/pace" --script \
  'expect:Press Any Key to Continue::60' 'send: ' \
  'expect:wish to play\? \(y/N\)::20' 'hangup' || fail "the paced call did not go through"
wait_exit "$dir" >/dev/null
seconds=$(wc -l < "$dir/pace")
most=$(sort -n -k2 "$dir/pace" | tail -1 | cut -d' ' -f2)
[ "$seconds" -ge 5 ] || fail "the paced output took only $seconds seconds"
[ "$most" -le 241 ] || fail "a clock second carried $most characters at 2400 bps: $(tr '\n' ' ' < "$dir/pace")"
[ "$most" -ge 200 ] || fail "the paced line ran at only $most characters a second"
echo "PASS: a telnet caller plays in a real client (DOOR32.SYS, and /SOCKET:3 at speed 0); its death ends the call cleanly; 2400 bps carries at most $most characters a second"
