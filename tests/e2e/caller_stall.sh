#!/usr/bin/env bash
# A caller whose client stops reading in the middle of a screen (the door
# on a pty as a standard I/O door, its output filling the pty): the door
# still answers the sysop. `fw_node list` shows the call at once, `fw_node
# watch` shows the screen the caller never took, `fw_node kick` puts the
# caller out. A second caller who stops reading and is left alone is given
# up after a minute: exit code 2, the player saved, and FROTHWIT.LOG says it
# was a stalled caller.
# Usage: caller_stall.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
. "$(dirname "$0")/support/line_e2e.bash"
fw_node="$build/fw_node"
[ -x "$fw_node" ] || fail "$fw_node not built"
export FROTHWIT_RUN_DIR="$work/run"
callers=()
trap 'for pid in "${callers[@]}"; do kill "$pid" 2>/dev/null || true; done; cleanup' EXIT

# Instructions whose lines are mostly colour codes: each of the page's lines
# is over a kilobyte on the wire, so the first page alone is more than a pty
# holds.
big_instructions() {
  local codes
  codes=$(printf '\341%.0s' $(seq 240))
  for n in $(seq -w 60); do printf 'Rule %s %s\r\n' "$n" "$codes"; done > "$1/INSTRUCT.FW"
}

# call DIR SECONDS: a new player answers y and then reads nothing for up to
# SECONDS (or until the door ends); the door's exit status lands in DIR/status.
call() {
  (cd "$1" && exec python3 "$caller" --status "$1/status" --script \
    'expect:Press Any Key to Continue:' 'send: ' \
    'expect:Are you sure that you wish to play\? \(y/N\):' 'send:y\r' \
    "stall:$2" 'wait-exit:10' \
    -- "$door" DOOR.SYS 1 /STDIO) > "$1/caller.out" 2>&1 &
  callers+=($!)
}
listed_within() {  # SECONDS: fw_node list answers, with node 1, in time
  local start took
  start=$(now)
  timeout 10 "$fw_node" list > "$work/list" 2>&1 || fail "fw_node list failed: $(cat "$work/list")"
  took=$(elapsed_since "$start")
  within "$took" "$1" || fail "fw_node list took ${took}s"
  grep -qE "^ +1  Slow Reader " "$work/list" || fail "the stalled door is not listed: $(cat "$work/list")"
}
wait_status() {  # DIR SECONDS
  for _ in $(seq $((10 * $2))); do
    [ -s "$1/status" ] && { cat "$1/status"; return 0; }
    sleep 0.1
  done
  fail "the door in $1 did not end within $2 s"
}
# The door has sent what the pty takes and waits for room.
wait_stuck() {
  for _ in $(seq 100); do
    [ -n "$(compgen -G "$FROTHWIT_RUN_DIR/node1.*.sock")" ] && timeout 5 "$fw_node" list 2>/dev/null |
      grep -qE "^ +1  Slow Reader " && return 0
    sleep 0.1
  done
  fail "the door never came up: $(cat "$1/caller.out")"
}

# The sysop lists, watches and kicks.
dir="$work/kicked"
make_door_dir "$dir"
big_instructions "$dir"
write_door_sys "$dir" 38400 "SLOW READER"
call "$dir" 120
wait_stuck "$dir"
sleep 1  # the door is well into its wait for room
listed_within 3
start_pane "$dir" "FROTHWIT_RUN_DIR='$FROTHWIT_RUN_DIR' '$fw_node' watch 1"
wait_for "Rule 01"
row 25 | grep -qF "Slow Reader" || fail "the watcher has no status bar: '$(row 25)'"
"$fw_node" kick 1 | grep -qF "Node 1: the caller is put out." || fail "the kick was not answered"
kicked=$(now)
[ "$(wait_status "$dir" 10)" = 0 ] || fail "the kicked door ended with $(cat "$dir/status")"
took=$(elapsed_since "$kicked")
within "$took" 5 || fail "the door took ${took}s to end after the kick"
[ "$(player_field "$dir/PLAYERS.DAT" 1 name)" = "Slow Reader" ] || fail "the kicked player was not saved"

# Nobody steps in: a minute without a byte taken ends the call.
dir="$work/stalled"
make_door_dir "$dir"
big_instructions "$dir"
write_door_sys "$dir" 38400 "SLOW READER"
started=$(now)
call "$dir" 120
wait_stuck "$dir"
[ "$(wait_status "$dir" 90)" = 2 ] || fail "the stalled call ended with $(cat "$dir/status"), not 2 (carrier lost)"
took=$(elapsed_since "$started")
within "$took" 75 || fail "the stalled call took ${took}s to end"
[ "${took%.*}" -ge 59 ] || fail "the stalled call ended after only ${took}s"
grep -qF "carrier lost: Slow Reader took no output for a minute (a stalled caller)" "$dir/FROTHWIT.LOG" ||
  fail "the log does not name the stalled caller: $(cat "$dir/FROTHWIT.LOG")"
[ "$(player_field "$dir/PLAYERS.DAT" 1 name)" = "Slow Reader" ] || fail "the stalled player was not saved"
expect_no_door_left "$dir"
echo "PASS: a caller who stops reading: fw_node lists, watches and kicks at once; left alone, the call ends after a minute as a stalled caller with the player saved"
