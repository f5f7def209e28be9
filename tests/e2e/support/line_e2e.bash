# Shared by the caller's-line end-to-end scripts (sourced after
# door_e2e_lib.bash): drop files, the scripted caller, player records and the
# checks every session's end must pass.
caller="$source_dir/tests/e2e/support/line_caller.py"
require_tools python3

# Sockets on 127.0.0.1: a port nobody holds, and whether one is listened on.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listening() { [ -n "$(ss -ltnH "sport = :$1")" ]; }

# bbs DIR PORT: the sysop's pane, where socat waits for one call and hands
# its socket to the door (support/door32_launch.sh; the door's arguments:
# DIR/door-args, or DOOR32.SYS).
launch="$source_dir/tests/e2e/support/door32_launch.sh"
bbs() {
  start_pane "$1" "socat TCP-LISTEN:$2,bind=127.0.0.1,reuseaddr EXEC:'bash $launch $door $1',nofork"
  for _ in $(seq 50); do listening "$2" && return 0; sleep 0.1; done
  fail "the launcher does not listen on port $2"
}

# DOOR.SYS for a remote caller on COM1 (the BBS writes COM1: for standard
# I/O callers too) at the given speed, ANSI.
write_door_sys() {  # DIR BAUD NAME
  local lines=("COM1:" "$2" "8" "1" "$2" "Y" "Y" "Y" "Y" "$3" "Springfield" "555-1234" "555-5678"
               "SECRET" "100" "5" "02/01/24" "3600" "45" "GR" "24")
  printf '%s\r\n' "${lines[@]}" > "$1/DOOR.SYS"
}

# DOOR32.SYS: comm type, handle, baud, then the caller.
write_door32() {  # DIR TYPE HANDLE BAUD NAME
  printf '%s\r\n' "$2" "$3" "$4" "Test BBS" "7" "Real Name" "$5" "30" "45" "1" "1" > "$1/DOOR32.SYS"
}

# One field of a PLAYERS.DAT record: name, beers, lastq, score, total, date.
player_field() {  # FILE RECORD FIELD
  python3 - "$@" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
rec = data[65 * int(sys.argv[2]):65 * (int(sys.argv[2]) + 1)]
if len(rec) < 65:
    print("<no record>"); sys.exit()
name = rec[3:3 + rec[2]].decode("latin-1")
beers = rec[38]
lastq, score, total = struct.unpack("<iii", rec[39:51])
date = rec[53:53 + rec[52]].decode("latin-1")
print({"name": name, "beers": beers, "lastq": lastq, "score": score, "total": total, "date": date}[sys.argv[3]])
PY
}

# The end steps ran: the player was saved with the question asked, the
# bulletins and GAMEINFO.FW were written, and no lock was left behind.
expect_session_ended_cleanly() {  # DIR NAME LASTQ
  local dir=$1
  [ "$(player_field "$dir/PLAYERS.DAT" 1 name)" = "$2" ] || fail "player '$2' was not saved: $(player_field "$dir/PLAYERS.DAT" 1 name)"
  [ "$(player_field "$dir/PLAYERS.DAT" 1 lastq)" = "$3" ] || fail "the player's last question is not $3"
  [ -s "$dir/GAMEINFO.FW" ] || fail "GAMEINFO.FW was not written"
  [ -s "$dir/BULL.ASC" ] && [ -s "$dir/BULL.ANS" ] || fail "the bulletins were not written"
  [ ! -e "$dir/LOCK.FW" ] || fail "the node lock was left behind"
}

# No frothwit process is left running in the directory.
expect_no_door_left() {  # DIR
  local pid
  for pid in $(pgrep -x frothwit || true); do
    [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$1" ] && fail "a door process ($pid) was left running"
  done
  return 0
}

# Wall-clock seconds with a fraction.
now() { date +%s.%N; }
elapsed_since() { python3 -c "import sys; print('%.1f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$1" "$(now)"; }
within() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= float(sys.argv[2]) else 1)" "$1" "$2"; }

# At the caller's menu: Q, the demo bank's first question answered right
# (B, Vitamin D) and the reveal declined, back to the menu.
caller_answers_first_question() {
  cwait_for "Your Choice (Q, L, I, S) [Q]:"
  ckeys q Enter
  cwait_for "Your Answer (A-D):"
  cscreen | grep -qF "B: Vitamin D" || cfail "no answers on the caller's screen"
  ckeys b Enter
  cwait_for "to reveal correct answer:"
  ckeys Enter
  cwait_for "Your Choice (Q, L, I, S) [Q]:"
}
