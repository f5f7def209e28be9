#!/usr/bin/env bash
# The sysop's chat and shell in a local session (frothwit /L) on a real
# terminal: ALT-C opens the chat, typed words show, ALT-C again paints the
# screen back as it was; ALT-D gives a shell (COMSPEC=/bin/sh) that writes a
# file, and after `exit` the door repaints and the session goes on to its
# normal end with the terminal restored.
# Usage: door_chat_shell.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"

dir="$work/node"
make_door_dir "$dir"
# The screen with its colours, as the terminal shows it.
colour_screen() { tmux -L "$socket" capture-pane -p -e -t door; }
expect_same_screen() {  # FILE WHAT
  local now
  now=$(colour_screen)
  [ "$now" = "$(cat "$1")" ] || fail "$2: the screen differs from before: $(diff <(cat "$1") <(echo "$now") || true)"
}

start_pane "$dir" "COMSPEC=/bin/sh PS1='fwshell> ' $(fake_clock '2024-03-15 10:00:00') '$door' /L"
wait_for "What is your name:"
keys "Chad Chatter" Enter
wait_for "Do you wish ANSI graphics? (Y/n)"
keys Enter
wait_for "Press Any Key to Continue:"
sleep 0.3
colour_screen > "$work/before"

# Chat: the banner, the hint for the sysop, the typed words.
keys M-c
wait_for "SYSOP has entered chat mode at 10:00... [Press ALT-C to exit chat]"
screen | grep -qF "Press Any Key to Continue:" && fail "the chat did not clear the screen"
keys "hello from the sysop"
wait_for "hello from the sysop"
expect_row 25 "$(printf ' %-34sALT-F1 for HELP                Timeleft: 60' "Chad Chatter")"
keys M-c
wait_for "Press Any Key to Continue:"
sleep 0.3
expect_same_screen "$work/before" "after the chat"

# The shell, on the door's terminal in its normal mode.
keys M-d
wait_for "Type EXIT to return from DOS shell."
screen | grep -qE "^Allocated [1-9][0-9]* bytes in memory$" || fail "no allocation line"
wait_for "fwshell>"
keys "echo hi > shell-was-here; exit" Enter
wait_for "Press Any Key to Continue:"
sleep 0.3
expect_same_screen "$work/before" "after the shell"
[ "$(cat "$dir/shell-was-here")" = hi ] || fail "the shell did not write its file"

# The session goes on and ends as usual.
keys x
wait_for "Are you sure that you wish to play? (y/N):"
keys y Enter
wait_for "Your Choice (Q, L, I, S) [Q]:"
keys s Enter
wait_for "Top Belchers"
keys x
wait_for "Now returning you to Test BBS..."
wait_for "Press Any Key to Continue:"
keys x
[ "$(wait_exit "$dir")" = 0 ] || fail "the session did not end with 0"
expect_terminal_restored "$dir"
[ ! -e "$dir/LOCK.FW" ] || fail "the node lock was left behind"
echo "PASS: chat and shell in a local session"
