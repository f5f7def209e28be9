#!/usr/bin/env bash
# A drop file the door has no layout of (INFO.BBS), read by the sysop's map
# of its lines on a real terminal (tmux, read back with capture-pane): the
# caller's name, time and ANSI come from the lines the map names. Without
# the map the door refuses INFO.BBS and says how to describe it; with a
# drop file that does not hold what the map says, it names the line.
# Usage: door_drop_map.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"

dir="$work/door"
make_door_dir "$dir"
# A layout of the board's own: name, city, port (0: at the console),
# speed, minutes left, ANSI.
printf '%s\r\n' "ADA LOVELACE" "London" "0" "0" "45" "GR" > "$dir/INFO.BBS"
cat > "$dir/info.map" <<'MAP'
# INFO.BBS as this board writes it
USERNAME
IGNORE        # the caller's city
ComPort
MODEMBPS
MINUTESLEFT
ANSI
MAP

start_pane "$dir" "'$door' INFO.BBS 1 /DROPMAP:info.map 2> '$dir/err'"
wait_for "Press Any Key to Continue:"
wait_for "Ada Lovelace"
row 25 | grep -qF "Ada Lovelace" || fail "the status bar does not name the caller: $(row 25)"
row 25 | grep -qF "Timeleft: 45" || fail "the status bar does not have the drop file's minutes: $(row 25)"
keys x
wait_for "Are you sure that you wish to play? (y/N):"
keys n Enter
wait_for "Top Belchers"
keys x
wait_for "Now returning you to Test BBS..."
keys x
code=$(wait_exit "$dir")
[ "$code" = 0 ] || fail "the mapped call ended with $code: $(cat "$dir/err")"
expect_terminal_restored "$dir"
[ ! -s "$dir/err" ] || fail "standard error after a good call: $(cat "$dir/err")"

# Without the map: refused, and told how to describe the file.
code=0
(cd "$dir" && "$door" INFO.BBS 1 < /dev/null > "$work/out" 2> "$work/err") || code=$?
[ "$code" = 1 ] || fail "INFO.BBS without a map ended with $code"
grep -qF "frothwit: cannot read the drop file $dir/INFO.BBS as INFO.BBS: no description of Phoenix BBS's INFO.BBS layout is published, so the door does not guess at it; describe its lines in a map given with /DROPMAP:FILE" "$work/err" ||
  fail "the refusal without a map: $(cat "$work/err")"
grep -qF "describe its lines in a map given with /DROPMAP:FILE" "$dir/FROTHWIT.LOG" ||
  fail "the log does not say how to describe INFO.BBS: $(cat "$dir/FROTHWIT.LOG")"

# A drop file that does not hold what the map says: the line and what was expected.
printf '%s\r\n' "ADA LOVELACE" "London" "0" "0" "soon" "GR" > "$dir/INFO.BBS"
code=0
(cd "$dir" && "$door" INFO.BBS 1 /DROPMAP:info.map < /dev/null > "$work/out" 2> "$work/err") || code=$?
[ "$code" = 1 ] || fail "a garbled mapped file ended with $code"
grep -qxF "frothwit: cannot read the drop file $dir/INFO.BBS as the map $dir/info.map describes it: line 5: expected the minutes left (a number), found \"soon\"" "$work/err" ||
  fail "the refusal of a garbled file: $(cat "$work/err")"

echo "PASS: INFO.BBS read by the sysop's map; refused without it and when garbled"
