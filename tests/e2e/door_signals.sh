#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT at the menu of a local session end it through
# its end steps, as a lost carrier would: the player is saved, GAMEINFO.FW
# stamped, the lock gone and the terminal as it was; the exit code is 2
# (carrier lost) for SIGHUP and 4 for SIGTERM and SIGINT.
# Usage: door_signals.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"

declare -A expected_code=([TERM]=4 [HUP]=2 [INT]=4)
for signal in TERM HUP INT; do
  dir="$work/$signal"
  name="Sig ${signal:0:1}$(echo "${signal:1}" | tr A-Z a-z)"
  make_door_dir "$dir"
  start_pane "$dir" "sh -c 'echo \$\$ > pid; exec \"$door\" /L'"
  wait_for "What is your name:"
  keys "$name" Enter
  wait_for "Do you wish ANSI graphics?"
  keys Enter
  wait_for "Press Any Key to Continue:"
  keys x
  wait_for "(y/N):"
  keys y Enter
  wait_for "Your Choice (Q, L, I, S) [Q]:"
  before=$(date +%m/%d/%Y)
  kill -s "$signal" "$(cat "$dir/pid")"
  [ "$(wait_exit "$dir")" = "${expected_code[$signal]}" ] || fail "SIG$signal: exit code $(cat "$dir/exit-code")"
  after=$(date +%m/%d/%Y)
  expect_terminal_restored "$dir"
  screen | grep -qF "Now returning you to Test BBS..." || fail "SIG$signal: no goodbye"
  stamp=$(head -c 10 "$dir/GAMEINFO.FW")
  [ "$stamp" = "$before" ] || [ "$stamp" = "$after" ] || fail "SIG$signal: GAMEINFO.FW holds '$stamp'"
  { head -c 65 /dev/zero; new_player_bytes 1 "$name" "$stamp"; } > "$work/expected"
  cmp "$work/expected" "$dir/PLAYERS.DAT" || fail "SIG$signal: the player was not saved"
  [ ! -e "$dir/LOCK.FW" ] || fail "SIG$signal: the node lock was left behind"
done
echo "PASS: termination signals end the session through its end steps"
