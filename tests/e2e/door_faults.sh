#!/usr/bin/env bash
# The door on a real terminal when things go wrong, as a sysop meets them:
# a disk that takes no more (a file size limit) at a new player's first
# save, a bulletin path that names PLAYERS.DAT, a LOCK.FW and a temporary
# file left by a door that was killed, and a caller whose name from the
# drop file carries terminal controls. Each time the screen, the files and
# the sysop's log are checked.
# Usage: door_faults.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
cd "$work"  # fw_bank logs where it runs

# PLAYERS.DAT holding record 0 and 14 players: 975 bytes, so that under a
# limit of one KiB the next record fits only in part.
fifteen_records() {
  head -c 65 /dev/zero
  for n in $(seq 14); do new_player_bytes "$n" "Old Player $n" "03/01/2024"; done
}

# 1. The disk is full at a new player's first save.
dir="$work/full"
make_door_dir "$dir"
fifteen_records > "$dir/PLAYERS.DAT"
cp "$dir/PLAYERS.DAT" "$work/players-before"
start_pane "$dir" "FROTHWIT_LOG='$dir/FROTHWIT.LOG' bash -c 'ulimit -f 1; exec \"$door\" /L'"
wait_for "What is your name:"
keys "Nora New" Enter
past_the_newcomer_questions
keys q Enter
wait_for "Your Answer (A-D):"
keys a Enter
wait_for "Your game could not be saved: the player file could not be written."
screen | grep -qF "Please tell your SYSOP." || fail "the caller is not told to tell the sysop"
wait_for "to reveal correct answer:"
keys Enter
wait_for "Your Choice (Q, L, I, S) [Q]:"
leave_the_game
[ "$(wait_exit "$dir")" = 5 ] || fail "the door did not end with 5 (not saved) on a full disk"
cmp -s "$work/players-before" "$dir/PLAYERS.DAT" || fail "PLAYERS.DAT changed on a full disk ($(stat -c %s "$dir/PLAYERS.DAT") bytes)"
grep -qF 'player "Nora New" not saved: PLAYERS.DAT: File too large' "$dir/FROTHWIT.LOG" ||
  fail "the log does not name the failed save: $(cat "$dir/FROTHWIT.LOG")"

# 2. A bulletin path naming the player file; a LOCK.FW whose holder was
#    killed; a temporary bulletin a killed door left two minutes ago.
dir="$work/paths"
make_door_dir "$dir"
printf 'Test BBS\r\nTest Sysop\r\nplayers.dat\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n' > "$dir/FROTHWIT.CFG"
bash -c 'exit 0' & dead=$!
wait "$dead"
printf 'Ostrand Software Door Lock File\r\npid %d on %s\r\n' "$dead" "$(hostname)" > "$dir/LOCK.FW"
printf 'half a bulletin' > "$dir/.BULL.ANS.fw$dead.a1b2c3"
touch -d '2 minutes ago' "$dir/.BULL.ANS.fw$dead.a1b2c3"
start_pane "$dir" "FROTHWIT_LOG='$dir/FROTHWIT.LOG' '$door' /L"
wait_for "What is your name:" 20  # at once: the lock's holder is gone
screen | grep -qF "Assuming the other node has crashed" || fail "no notice for the dead node's lock"
keys "Pat Player" Enter
past_the_newcomer_questions
leave_the_game
[ "$(wait_exit "$dir")" = 0 ] || fail "the session with a bad bulletin path did not end with 0"
[ "$(stat -c %s "$dir/PLAYERS.DAT")" = 130 ] || fail "PLAYERS.DAT is not record 0 and the new player"
grep -qF "rankings bulletin players.dat refused: it is the door's own file PLAYERS.DAT" "$dir/FROTHWIT.LOG" ||
  fail "the refused bulletin is not in the log"
grep -qF "LOCK.FW was left by process $dead, which has ended" "$dir/FROTHWIT.LOG" || fail "the lock take-over is not in the log"
[ ! -e "$dir/.BULL.ANS.fw$dead.a1b2c3" ] || fail "the dead door's temporary bulletin is still there"
[ ! -e "$dir/LOCK.FW" ] || fail "the node lock was left behind"

# 3. A caller's name with a title change, a bell and the 8-bit CSI, from a
#    BBS's DOOR.SYS over standard input and output: the bulletin holds it
#    without them.
dir="$work/name"
make_door_dir "$dir"
printf 'COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nEVE\033]0;OWNED\007 \233[5mX\r\nTown\r\n1\r\n2\r\npw\r\n100\r\n5\r\n01/01/24\r\n3600\r\n45\r\nNG\r\n24\r\n' > "$dir/DOOR.SYS"
# The caller answers the first question right (vitamin D), so the name is
# listed; the keys come as a caller types them, one answer at a time.
(
  for k in ' ' 'y\r' 'q\r' 'b\r' '\r' 's\r' ' ' ' '; do printf "$k"; sleep 0.7; done
  sleep 2
) | (cd "$dir" && FROTHWIT_LOG="$dir/FROTHWIT.LOG" timeout 30 "$door" DOOR.SYS 1 /STDIO > "$dir/caller.out") ||
  fail "the stdio session did not end well"
grep -qaF 'Eve]0;owned [5mx' "$dir/BULL.ASC" || fail "the caller is not in the bulletin: $(cat -v "$dir/BULL.ASC")"
if LC_ALL=C grep -qaP '\x1b\]0;|\x07|\x9b' "$dir/BULL.ASC" "$dir/BULL.ANS"; then
  fail "a bulletin holds the name's controls"
fi
echo "PASS: full disk at a first save, a bulletin naming PLAYERS.DAT, a dead node's lock and temporary file, a name with controls"
