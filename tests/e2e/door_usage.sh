#!/usr/bin/env bash
# frothwit /H, --help and --version, and frothwit without its FROTHWIT.CFG
# or its drop file: on a real terminal (tmux, read back with capture-pane),
# with standard output redirected (the bytes DOS would have written to the
# file), and headless with /STDIO, where only the sysop's log tells.
# Usage: door_usage.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"

usage_lines=(
  "Frothwit Door Ver 1.10   Copyright (C) the Frothwit team."
  ""
  "USAGE: FROTHWIT Path_To_Door_Drop_file [Node_#] [/switches]"
  " EXAM: FROTHWIT C:\\BBS\\DOOR.SYS 1 /NS"
  ""
  "WHERE: Switches = /L  Run in Local Mode"
  "                  /F  Force Initialization of Fossil Routines"
  "                  /NS No Snoop (Snoop defualts off)"
  "                  /NB No Status Bar when Door Loads"
  "                  /H  Help!    (This screen)"
  "                  /?  Help!    (This screen)"
  "                  /STDIO       Caller on standard input and output"
  "                  /SOCKET:<n>  Caller's telnet socket is descriptor n"
  "                  /RAW         Socket passes the caller's bytes on (no telnet)"
  "                  /RLOGIN:<n>  An rlogin client on socket n (no drop file)"
  "                  /DROP:<kind> The drop file's kind, whatever its name"
  "                  /DROPMAP:<f> Read the drop file by the map of its lines in f"
  "                  /UTF8        Caller's terminal takes UTF-8"
  "                  /CP437       Caller's terminal takes CP437 (not asked)"
  "                  /PACE        Pace any line to the drop file's speed"
)

# Redirected: the exact bytes.
dir="$work/usage"
mkdir -p "$dir"
{
  printf '\033[0;37m\033[40m\033[2J\r\n'
  for line in "${usage_lines[@]}"; do printf '%s\r\n' "$line"; done
} > "$work/usage-expected"
for option in /H '/?' -h; do
  (cd "$dir" && "$door" "$option" > "$work/usage-out" < /dev/null) || fail "$option: exit code $?"
  cmp "$work/usage-expected" "$work/usage-out" || fail "$option: redirected usage differs"
done
[ ! -e "$dir/LOCK.FW" ] || fail "the usage text took the node lock"

# --help: the same lines as plain text (no screen clearing), then the exit
# codes; --version: the project's version. Both exit 0, wherever they stand.
for args in "--help" "DOOR.SYS 1 --help"; do
  # shellcheck disable=SC2086
  (cd "$dir" && "$door" $args > "$work/help-out" < /dev/null) || fail "$args: exit code $?"
  printf '%s\n' "${usage_lines[@]}" > "$work/help-head"
  head -n "${#usage_lines[@]}" "$work/help-out" | cmp - "$work/help-head" || fail "$args: the usage lines differ"
  grep -q "^  2  the caller hung up" "$work/help-out" || fail "$args: no exit codes"
done
[ "$(cd "$dir" && "$door" --version | head -1)" = "frothwit (Frothwit) 1.10" ] || fail "--version"

# On a terminal: the text on rows 2-16 (row 1 is the line end after the
# clear), the exit code 0, the terminal as it was.
start_pane "$dir" "'$door' /H"
[ "$(wait_exit "$dir")" = 0 ] || fail "/H did not end with 0"
for i in "${!usage_lines[@]}"; do expect_row $((i + 2)) "${usage_lines[$i]}"; done
expect_terminal_restored "$dir"

# No FROTHWIT.CFG: the messages, exit code 1, no lock left. (The beep is
# the terminal's bell and holds nothing up.)
dir="$work/noconfig"
mkdir -p "$dir"
(cd "$dir" && "$door" /L > "$work/noconfig-out" < /dev/null) && fail "a missing configuration ended with 0"
printf '\033[0;37m\033[40m\033[2J\r\n \026 Frothwit Door Ver 1.10 loaded.\r\n \026 Reading configuration file.\r\n \026 Error #2 reading configuration file.\r\n   Check for correct name.  Must be in the Frothwit directory.\r\n' \
  > "$work/noconfig-expected"
cmp "$work/noconfig-expected" "$work/noconfig-out" || fail "redirected configuration error differs"
start_pane "$dir" "'$door' /L"
[ "$(wait_exit "$dir")" = 1 ] || fail "a missing configuration did not end with 1"
expect_row 2 " ▬ Frothwit Door Ver 1.10 loaded."
expect_row 3 " ▬ Reading configuration file."
expect_row 4 " ▬ Error #2 reading configuration file."
expect_row 5 "   Check for correct name.  Must be in the Frothwit directory."
expect_terminal_restored "$dir"
[ ! -e "$dir/LOCK.FW" ] || fail "the node lock was left behind"

# Headless (/STDIO, standard output the caller's): the caller gets nothing,
# the exit code is 1, and FROTHWIT.LOG holds one dated line with the node
# naming the missing file and the system's reason.
dir="$work/headless"
mkdir -p "$dir"
(cd "$dir" && "$door" DOOR.SYS 7 /STDIO > "$work/headless-out" < /dev/null) && fail "no FROTHWIT.CFG ended with 0"
[ ! -s "$work/headless-out" ] || fail "the caller got: $(cat "$work/headless-out")"
grep -qE "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} frothwit node 7: cannot read the configuration $dir/FROTHWIT.CFG: No such file or directory" \
  "$dir/FROTHWIT.LOG" || fail "the log does not name the configuration: $(cat "$dir/FROTHWIT.LOG" 2>/dev/null)"
printf 'Test BBS\r\nTest Sysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n' > "$dir/FROTHWIT.CFG"
rm -f "$dir/FROTHWIT.LOG"
code=0
(cd "$dir" && "$door" DOOR.SYS 7 /STDIO > "$work/headless-out" < /dev/null) || code=$?
[ "$code" = 1 ] || fail "a missing drop file ended with $code"
[ ! -s "$work/headless-out" ] || fail "the caller got: $(cat "$work/headless-out")"
grep -qF "frothwit node 7: cannot open the drop file $dir/DOOR.SYS: No such file or directory" "$dir/FROTHWIT.LOG" ||
  fail "the log does not name the drop file: $(cat "$dir/FROTHWIT.LOG" 2>/dev/null)"
[ "$(wc -l < "$dir/FROTHWIT.LOG")" = 1 ] || fail "more than one line for one fault: $(cat "$dir/FROTHWIT.LOG")"
echo "PASS: door usage text, --help, --version, missing configuration and drop file"
