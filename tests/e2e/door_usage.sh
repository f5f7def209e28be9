#!/usr/bin/env bash
# frothwit /H, and frothwit without its FROTHWIT.CFG: on a real terminal
# (tmux, read back with capture-pane) and with standard output redirected
# (the bytes DOS would have written to the file).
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
)

# Redirected: the exact bytes.
dir="$work/usage"
mkdir -p "$dir"
{
  printf '\033[0;37m\033[40m\033[2J\r\n'
  for line in "${usage_lines[@]}"; do printf '%s\r\n' "$line"; done
} > "$work/usage-expected"
for option in /H '/?' -h --help; do
  (cd "$dir" && "$door" "$option" > "$work/usage-out" < /dev/null) || fail "$option: exit code $?"
  cmp "$work/usage-expected" "$work/usage-out" || fail "$option: redirected usage differs"
done
[ ! -e "$dir/LOCK.FW" ] || fail "the usage text took the node lock"

# On a terminal: the text on rows 1-12 (row 1 is the line end after the
# clear), the exit code 0, the terminal as it was.
start_pane "$dir" "'$door' /H"
[ "$(wait_exit "$dir")" = 0 ] || fail "/H did not end with 0"
for i in "${!usage_lines[@]}"; do expect_row $((i + 2)) "${usage_lines[$i]}"; done
expect_terminal_restored "$dir"

# No FROTHWIT.CFG: the messages, the beep, exit code 1, no lock left.
dir="$work/noconfig"
mkdir -p "$dir"
start=$(date +%s)
(cd "$dir" && "$door" /L > "$work/noconfig-out" < /dev/null) && fail "a missing configuration ended with 0"
[ $(($(date +%s) - start)) -ge 2 ] || fail "no beep (it takes two to three seconds)"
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
echo "PASS: door usage text and missing configuration"
