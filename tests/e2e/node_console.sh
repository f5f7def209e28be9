#!/usr/bin/env bash
# The sysop's console of a door without a screen: the door runs over /STDIO
# in one pane (the caller's terminal, typed on with send-keys), and
# `fw_node watch 1` in another shows its local console, status bar and all.
# The sysop's keys act there: Up adds a minute, ALT-C chats both ways,
# ALT-D gives a shell on the watcher's terminal, ALT-T puts the caller out
# and the player is saved. Ctrl-] and a watcher killed -9 leave the caller
# playing; a second watcher and another user are refused. Then `fw_node list` with three
# doors, one of them killed -9, and kick and time on the others.
# Usage: node_console.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
. "$(dirname "$0")/support/line_e2e.bash"
fw_node="$build/fw_node"
[ -x "$fw_node" ] || fail "$fw_node not built"

export FROTHWIT_RUN_DIR="$work/run"

# The program's own answers: help, version, a wrong command line, no doors.
"$fw_node" --help | grep -qF "Usage: fw_node list" || fail "no usage from --help"
"$fw_node" --version | head -1 | grep -qE "^fw_node \(Frothwit\) [0-9]" || fail "no version"
for wrong in "" "watch" "watch x" "time 1 5" "time 1 +1000" "frobnicate 1" "list extra"; do
  set +e
  # shellcheck disable=SC2086
  "$fw_node" $wrong > /dev/null 2> "$work/wrong"
  code=$?
  set -e
  [ "$code" = 2 ] || fail "'fw_node $wrong' ended with $code"
  grep -qF "Try 'fw_node --help'." "$work/wrong" || fail "'fw_node $wrong' gave no hint"
done
"$fw_node" list | grep -qF "No door is running" || fail "an empty list says nothing"

# Panes by name: the caller's (the door), the sysop's (fw_node).
start_in() {  # NAME DIR COMMAND
  tmux -L "$socket" kill-session -t "$1" 2>/dev/null || true
  rm -f "$2/$1.exit"
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s "$1" -x 80 -y 25 -c "$2" \
    "FROTHWIT_RUN_DIR='$FROTHWIT_RUN_DIR' COMSPEC=/bin/sh PS1='sysopshell> ' $3; echo \$? > '$2/$1.exit'; sleep 60"
}
shows() { tmux -L "$socket" capture-pane -p -t "$1"; }
send() { local name=$1; shift; tmux -L "$socket" send-keys -t "$name" "$@"; }
wait_in() {  # NAME TEXT
  for _ in $(seq 300); do
    shows "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  echo "--- $1:" >&2
  shows "$1" >&2
  fail "the $1 pane never showed '$2'"
}
exit_of() {  # NAME DIR
  for _ in $(seq 150); do
    [ -s "$2/$1.exit" ] && { cat "$2/$1.exit"; return 0; }
    sleep 0.1
  done
  fail "$1 did not end"
}
# The console socket of node N (named node<N>.<tag>.sock, the tag for the
# door's directory).
sock_of() { compgen -G "$FROTHWIT_RUN_DIR/node$1.*.sock" | head -n 1; }
bar_minutes() { shows sysop | sed -n 25p | sed -n 's/.*Timeleft: \([0-9]*\).*/\1/p'; }

dir="$work/node1"
make_door_dir "$dir"
write_door_sys "$dir" 38400 "QUIZ PLAYER"
start_in caller "$dir" "'$door' DOOR.SYS 1 /STDIO /UTF8"
wait_in caller "Press Any Key to Continue:"
[ -S "$(sock_of 1)" ] || fail "no console socket"
[ "$(stat -c %a "$FROTHWIT_RUN_DIR")" = 700 ] || fail "the run directory is not 0700"
[ "$(stat -c %a "$(sock_of 1)")" = 600 ] || fail "the socket is not 0600"

# The watcher sees the caller's screen and the bar the caller never gets.
start_in sysop "$dir" "'$fw_node' watch 1"
wait_in sysop "Press Any Key to Continue:"
wait_in sysop "ALT-F1 for HELP"
shows sysop | sed -n 25p | grep -qF " Quiz Player" || fail "no status bar with the caller's name"
shows sysop | sed -n 25p | grep -qF "ALT-F1 for HELP  Ctrl-] leaves" || fail "the watch's status line does not say how to leave"
shows caller | grep -qF "ALT-F1 for HELP" && fail "the caller got the sysop's status bar"
send caller " "
wait_in caller "Are you sure that you wish to play? (y/N):"
wait_in sysop "Are you sure that you wish to play? (y/N):"
send caller y Enter
wait_in sysop "Your Choice (Q, L, I, S) [Q]:"

# Up: a minute more, on the bar and in the door.
before=$(bar_minutes)
[ -n "$before" ] || fail "no minutes on the bar"
send sysop Up
wait_in sysop "Timeleft: $((before + 1))"
[ "$(bar_minutes)" = $((before + 1)) ] || fail "the bar shows $(bar_minutes) minutes"
"$fw_node" list | grep -E "^ +1  Quiz Player +$((before + 1)) .* remote +stdio +menu, watched by pid [0-9]+$" >/dev/null ||
  fail "the list does not show $((before + 1)) minutes: $("$fw_node" list)"

# A second watcher is told who holds the node, and refused.
start_in second "$dir" "'$fw_node' watch 1"
[ "$(exit_of second "$dir")" = 2 ] || fail "a second watcher was not refused"
shows second | grep -qF "node 1 is watched by" || fail "the second watcher was not told who holds the node"

# Another user is refused.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  set +e
  setpriv --reuid=nobody --regid=nogroup --clear-groups env FROTHWIT_RUN_DIR="$FROTHWIT_RUN_DIR" \
    "$fw_node" kick 1 > "$work/nobody.out" 2>&1
  code=$?
  set -e
  [ "$code" = 2 ] || fail "user nobody was not refused (exit $code): $(cat "$work/nobody.out")"
fi

# ALT-C: the chat both ways.
send sysop M-c
wait_in caller "SYSOP has entered chat mode"
wait_in sysop "[Press ALT-C to exit chat]"
send sysop "hello from the sysop"
wait_in caller "hello from the sysop"
send caller "hi there"
wait_in sysop "hi there"
send sysop M-c
# The caller's screen is painted back as it was before the chat.
wait_in caller "Your Choice (Q, L, I, S) [Q]:"
wait_in sysop "Your Choice (Q, L, I, S) [Q]:"
for side in caller sysop; do
  for _ in $(seq 50); do shows $side | grep -qF "hello from the sysop" || break; sleep 0.1; done
  shows $side | grep -qF "hello from the sysop" && fail "the chat stayed on the $side's screen"
done

# ALT-D: the shell on the watcher's terminal; the caller sees nothing of it.
send sysop M-d
wait_in sysop "Type EXIT to return from DOS shell."
wait_in sysop "sysopshell>"
send sysop 'echo "shell of $((6 * 7))"' Enter
wait_in sysop "shell of 42"
send sysop exit Enter
wait_in sysop "Your Choice (Q, L, I, S) [Q]:"
shows caller | grep -qF "Allocated" && fail "the caller saw the shell's lines"

# Ctrl-] leaves; the caller goes on playing.
send sysop C-]
[ "$(exit_of sysop "$dir")" = 0 ] || fail "fw_node did not end well after Ctrl-]"
shows sysop | grep -qF "left node 1; the call goes on." || fail "no word on leaving"
send caller q Enter
wait_in caller "Your Answer (A-D):"

# A watcher killed -9 leaves the call as it was, and the node free.
start_in sysop "$dir" "'$fw_node' watch 1"
wait_in sysop "Your Answer (A-D):"
kill -9 "$(pgrep -P "$(tmux -L "$socket" display -p -t sysop '#{pane_pid}')" -x fw_node)"
[ "$(exit_of sysop "$dir")" = 137 ] || fail "the watcher was not killed"
send caller b Enter
wait_in caller "to reveal correct answer:"

# Watching again shows the screen as it is; ALT-T puts the caller out.
start_in sysop "$dir" "'$fw_node' watch 1"
wait_in sysop "to reveal correct answer:"
send sysop M-t
[ "$(exit_of caller "$dir")" = 0 ] || fail "the door did not end normally after ALT-T"
[ "$(exit_of sysop "$dir")" = 0 ] || fail "fw_node did not end with the call"
shows sysop | grep -qF "the call on node 1 is over." || fail "the watcher was not told the call ended"
[ "$(player_field "$dir/PLAYERS.DAT" 1 name)" = "Quiz Player" ] || fail "the player was not saved"
[ -z "$(sock_of 1)" ] || fail "the socket was left behind"

# Three doors, one killed -9: the list skips its stale socket and removes it.
for n in 1 2 3; do
  make_door_dir "$work/door$n"
  write_door_sys "$work/door$n" 38400 "PLAYER NUMBER$n"
  start_in "door$n" "$work/door$n" "'$door' DOOR.SYS $n /STDIO /UTF8"
done
for n in 1 2 3; do wait_in "door$n" "Press Any Key to Continue:"; done
pid2=$(pgrep -P "$(tmux -L "$socket" display -p -t door2 '#{pane_pid}')" -x frothwit)
kill -9 "$pid2"
[ "$(exit_of door2 "$work/door2")" = 137 ] || fail "door 2 was not killed"
[ -S "$(sock_of 2)" ] || fail "the killed door's socket is not there to be stale"
"$fw_node" list > "$work/list"
grep -qE "^ +1  Player Number1 " "$work/list" || fail "node 1 missing: $(cat "$work/list")"
grep -qE "^ +3  Player Number3 .* remote +stdio +intro$" "$work/list" || fail "node 3 missing: $(cat "$work/list")"
grep -q "Number2" "$work/list" && fail "the dead door is listed"
[ -z "$(sock_of 2)" ] || fail "the stale socket was not removed"

set +e
"$fw_node" kick 2 2> "$work/kick2"
code=$?
set -e
[ "$code" = 1 ] || fail "kick of a node without a door ended with $code"
"$fw_node" time 3 -5 | grep -qE "^Node 3: -5 minutes, [0-9]+ left\.$" || fail "time did not answer"
"$fw_node" kick 1 | grep -qF "Node 1: the caller is put out." || fail "kick did not answer"
[ "$(exit_of door1 "$work/door1")" = 0 ] || fail "door 1 did not end after the kick"
"$fw_node" kick 3 > /dev/null
[ "$(exit_of door3 "$work/door3")" = 0 ] || fail "door 3 did not end after the kick"
expect_no_door_left "$work/door1"

# Two door directories of one user (two BBSes, or two games), each with a
# node 1 at once: two sockets, both listed with their directory, each
# reached by the node as listed; the bare number is refused as ambiguous.
for bbs in bbsA bbsB; do
  make_door_dir "$work/$bbs"
  write_door_sys "$work/$bbs" 38400 "PLAYER $bbs"
  start_in "$bbs" "$work/$bbs" "'$door' DOOR.SYS 1 /STDIO /UTF8"
done
for bbs in bbsA bbsB; do wait_in "$bbs" "Press Any Key to Continue:"; done
[ "$(compgen -G "$FROTHWIT_RUN_DIR/node1.*.sock" | wc -l)" = 2 ] || fail "not two sockets for node 1: $(ls "$FROTHWIT_RUN_DIR")"
"$fw_node" list > "$work/list"
for bbs in bbsA bbsB; do
  letter=${bbs#bbs}
  grep -A1 -E "^ *1\.[0-9a-f]{8}  Player Bbs${letter,,}" "$work/list" | grep -qxF "        in $work/$bbs" ||
    fail "$bbs is not listed with its directory: $(cat "$work/list")"
done
label_b=$(grep -E "^ *1\.[0-9a-f]{8}  Player Bbsb" "$work/list" | awk '{print $1}')
set +e
"$fw_node" kick 1 2> "$work/ambiguous"
code=$?
set -e
[ "$code" = 2 ] || fail "kick 1 with two nodes 1 ended with $code"
grep -qF "2 doors run a node 1" "$work/ambiguous" || fail "no word on the two nodes: $(cat "$work/ambiguous")"
grep -qF "$label_b  in $work/bbsB" "$work/ambiguous" || fail "the choices are not named: $(cat "$work/ambiguous")"
start_in sysop "$work/bbsB" "'$fw_node' watch $label_b"
wait_in sysop " Player Bbsb"
shows sysop | grep -qF "Player Bbsa" && fail "the watch shows the other door"
send sysop C-]
[ "$(exit_of sysop "$work/bbsB")" = 0 ] || fail "the watch of $label_b did not end well"
"$fw_node" time "$label_b" +5 | grep -qE "^Node $label_b: \+5 minutes, [0-9]+ left\.$" || fail "time on $label_b did not answer"
"$fw_node" kick "$label_b" > /dev/null
[ "$(exit_of bbsB "$work/bbsB")" = 0 ] || fail "the door of bbsB did not end after its kick"
shows bbsA | grep -qF "Press Any Key to Continue:" || fail "the door of bbsA went too"
"$fw_node" kick 1 | grep -qF "Node 1: the caller is put out." || fail "node 1 alone was not reached by its number"
[ "$(exit_of bbsA "$work/bbsA")" = 0 ] || fail "the door of bbsA did not end after its kick"

# Root's list (without FROTHWIT_RUN_DIR) reaches the door another user runs
# in that user's default run directory, names the user, and root can kick
# it by the node listed.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$work"
  dir="$work/nobody-door"
  make_door_dir "$dir"
  write_door_sys "$dir" 38400 "OTHER USER"
  chown -R nobody:nogroup "$dir"
  node=$((20000 + $$ % 10000))  # not a node another run on this machine uses
  start_in other "$dir" "setpriv --reuid=nobody --regid=nogroup --clear-groups env -u FROTHWIT_RUN_DIR -u XDG_RUNTIME_DIR '$door' DOOR.SYS $node /STDIO /UTF8"
  wait_in other "Press Any Key to Continue:"
  compgen -G "/tmp/frothwit-$(id -u nobody)/node$node.*.sock" > /dev/null || fail "the other user's door has no socket in its run directory"
  env -u FROTHWIT_RUN_DIR "$fw_node" list > "$work/list"
  grep -A1 -E "^ *$node  Other User " "$work/list" | grep -qxF "        in $dir (user nobody)" ||
    fail "root's list does not show the other user's door: $(cat "$work/list")"
  env -u FROTHWIT_RUN_DIR "$fw_node" kick "$node" | grep -qF "Node $node: the caller is put out." ||
    fail "root could not kick the other user's door"
  [ "$(exit_of other "$dir")" = 0 ] || fail "the other user's door did not end after the kick"
fi
echo "node console: ok"
