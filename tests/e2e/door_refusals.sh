#!/usr/bin/env bash
# What a sysop meets when the door refuses to start, run as a BBS runs it
# (over /STDIO, no screen): a mistyped switch, a door directory the door's
# user cannot write (the log cannot be written either, so standard error
# tells), and an empty PLAYERS.DAT, which is set up as a missing one is and
# the caller's game saved in it.
# Usage: door_refusals.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/door_e2e_lib.bash"
cd "$work"

drop_file() {
  printf '%s\r\n' COM1: 38400 8 N 38400 Y Y Y Y "$2" x x x x x 0 0 0 60 GR 24 > "$1"
}

# run_stdio DIR ARGS...: the door in DIR over /STDIO with nothing typed;
# standard output to DIR/out, standard error to DIR/err, the exit code to
# DIR/code. As root, the door runs as user nobody (the getty recipe's user).
run_stdio() {
  local dir=$1
  shift
  local code=0
  if [ "$(id -u)" = 0 ]; then
    (cd "$dir" && setpriv --reuid=nobody --regid=nogroup --clear-groups "$door" "$@" < /dev/null > "$dir/out" 2> "$dir/err") || code=$?
  else
    (cd "$dir" && "$door" "$@" < /dev/null > "$dir/out" 2> "$dir/err") || code=$?
  fi
  echo "$code" > "$dir/code"
}

chmod 755 "$work"  # user nobody reaches the door directories below

# One row per refusal: the case's name, what to set up, the door's
# arguments, the exit code, a text standard error must hold, and one the
# sysop's log must hold ("-" where there is no log to read).
refusals=(
  "switch|typo|DOOR.SYS 1 /STIDO|1|frothwit: Unknown switch: /STIDO|refused the command line: Unknown switch: /STIDO"
  "switches|typo|DOOR.SYS 1 --stdio /Socket|1|frothwit: Unknown switches: --stdio /Socket|Unknown switches: --stdio /Socket"
  "directory|locked|DOOR.SYS 1 /STDIO|1|cannot write the door's files in its directory: @DIR@: Permission denied|-"
  "cfg-empty|empty-cfg|DOOR.SYS 1 /STDIO|1||does not parse: the file is empty; it must hold eight lines"
  "cfg-one-line|long-cfg|DOOR.SYS 1 /STDIO|1||does not parse: line 1 is 102402 bytes long"
)
for row in "${refusals[@]}"; do
  IFS='|' read -r name setup args want_code want_err want_log <<< "$row"
  dir="$work/$name"
  make_door_dir "$dir"
  drop_file "$dir/DOOR.SYS" "Ann Smith"
  chmod -R a+rwX "$dir"
  case $setup in
    locked) chmod 555 "$dir" ;;
    empty-cfg) : > "$dir/FROTHWIT.CFG" ;;
    long-cfg) { head -c 102400 /dev/zero | tr '\0' x; printf '\r\n'; } > "$dir/FROTHWIT.CFG" ;;
  esac
  # shellcheck disable=SC2086
  run_stdio "$dir" $args
  [ "$(cat "$dir/code")" = "$want_code" ] || fail "$name: exit $(cat "$dir/code"), not $want_code: $(cat "$dir/err")"
  if [ -n "$want_err" ]; then
    grep -qF "${want_err//@DIR@/$dir}" "$dir/err" || fail "$name: standard error: $(cat "$dir/err")"
  else
    [ ! -s "$dir/err" ] || fail "$name: standard error holds what the log took: $(cat "$dir/err")"
  fi
  [ ! -s "$dir/out" ] || [ "$name" != directory ] || fail "$name: the caller got: $(cat "$dir/out")"
  if [ "$want_log" != - ]; then
    grep -qF "$want_log" "$dir/FROTHWIT.LOG" || fail "$name: the log: $(cat "$dir/FROTHWIT.LOG")"
  else
    [ ! -e "$dir/FROTHWIT.LOG" ] || fail "$name: a log was written after all"
    grep -qF "frothwit: the log $dir/FROTHWIT.LOG: Permission denied; its lines follow here" "$dir/err" ||
      fail "$name: standard error does not say why the log is not used: $(cat "$dir/err")"
  fi
  chmod 755 "$dir"
done

# The getty's case: standard error is the caller's terminal too. The door
# cannot write its directory or its log, and the caller sees none of the
# sysop's lines (they go to the system's log).
if [ "$(id -u)" = 0 ]; then
  dir="$work/getty"
  make_door_dir "$dir"
  drop_file "$dir/DOOR.SYS" "Gus Getty"
  chmod -R a+rX "$dir"
  chmod 555 "$dir"
  start_pane "$dir" "setpriv --reuid=nobody --regid=nogroup --clear-groups '$door' DOOR.SYS 1 /STDIO"
  [ "$(wait_exit "$dir")" = 1 ] || fail "the getty case did not end with 1"
  screen | grep -qE "Permission denied|FROTHWIT.LOG|frothwit:" && fail "the caller's terminal got the sysop's lines: $(screen)"
  chmod 755 "$dir"
fi

# A local game on a terminal in a directory the user cannot write: the
# console says so, and once the terminal is given back standard error (the
# same terminal) gets the lines the log could not take.
if [ "$(id -u)" = 0 ]; then
  dir="$work/local-locked"
  make_door_dir "$dir"
  chmod -R a+rX "$dir"
  chmod 555 "$dir"
  start_pane "$dir" "setpriv --reuid=nobody --regid=nogroup --clear-groups '$door' /L"
  [ "$(wait_exit "$dir")" = 1 ] || fail "the local game in a locked directory did not end with 1"
  expect_terminal_restored "$dir"
  # (the 80-column pane wraps the long lines: read them joined)
  joined=$(screen | tr -d '\n')
  for want in "frothwit: the log $dir/FROTHWIT.LOG: Permission denied; its lines follow here" \
    "frothwit: cannot write the door's files in its directory: $dir: Permission denied"; do
    [[ "$joined" == *"$want"* ]] || fail "the held lines were not shown after the game: $(screen)"
  done
  chmod 755 "$dir"
fi

# An empty PLAYERS.DAT: the newcomer is saved as record 1 behind a fresh
# placeholder, and the log says the file was set up.
dir="$work/empty"
make_door_dir "$dir"
: > "$dir/PLAYERS.DAT"
start_pane "$dir" "FROTHWIT_LOG='$dir/FROTHWIT.LOG' '$door' /L"
wait_for "What is your name:"
keys "Emma Empty" Enter
past_the_newcomer_questions
leave_the_game
[ "$(wait_exit "$dir")" = 0 ] || fail "the game with an empty PLAYERS.DAT did not end with 0"
[ "$(stat -c %s "$dir/PLAYERS.DAT")" = 130 ] || fail "PLAYERS.DAT is $(stat -c %s "$dir/PLAYERS.DAT") bytes, not the placeholder and the player"
{ head -c 65 /dev/zero; new_player_bytes 1 "Emma Empty" "$(date +%m/%d/%Y)"; } | cmp - "$dir/PLAYERS.DAT" ||
  fail "PLAYERS.DAT does not hold the placeholder and Emma Empty"
grep -qF "$dir/PLAYERS.DAT was empty (no placeholder record): set up as a new player file" "$dir/FROTHWIT.LOG" ||
  fail "the log does not tell the empty player file: $(cat "$dir/FROTHWIT.LOG")"
# frothwit --check: a good door directory passes; a bad one is told
# problem by problem (exit 1), nothing written.
dir="$work/check-good"
make_door_dir "$dir"
code=0
"$door" --check "$dir" > "$work/check-out" 2>&1 || code=$?
[ "$code" = 0 ] || fail "--check of a good directory ended with $code: $(cat "$work/check-out")"
grep -qxF "No problem: the door can run here." "$work/check-out" || fail "--check: $(cat "$work/check-out")"
grep -qE "^ok +$dir/QUESTION.DAT: [0-9]+ questions$" "$work/check-out" || fail "--check did not count the bank: $(cat "$work/check-out")"
grep -qxF "note     $dir/PLAYERS.DAT is missing: the first call makes it" "$work/check-out" ||
  fail "--check did not tell the missing player file: $(cat "$work/check-out")"
[ ! -e "$dir/PLAYERS.DAT" ] && [ ! -e "$dir/FROTHWIT.LOG" ] || fail "--check wrote in the directory"

dir="$work/check-bad"
make_door_dir "$dir"
printf 'Test BBS\r\nTest Sysop\r\n' > "$dir/FROTHWIT.CFG"
{ head -c 65 /dev/zero; head -c 10 /dev/zero; } > "$dir/PLAYERS.DAT"
touch "$work/not-a-dir"
code=0
(cd "$dir" && FROTHWIT_RUN_DIR="$work/not-a-dir" "$door" --check) > "$work/check-out" 2>&1 || code=$?
[ "$code" = 1 ] || fail "--check of a bad directory ended with $code: $(cat "$work/check-out")"
for want in \
  "PROBLEM  $dir/FROTHWIT.CFG does not parse: the file ends after line 2; it must hold eight lines" \
  "PROBLEM  $dir/PLAYERS.DAT is damaged: it ends in 10 bytes of a 65-byte record" \
  "PROBLEM  the run directory $work/not-a-dir is refused (it is not a directory): fw_node cannot reach the doors" \
  "3 problems."; do
  grep -qxF "$want" "$work/check-out" || fail "--check does not say '$want': $(cat "$work/check-out")"
done
if [ "$(id -u)" = 0 ]; then
  dir="$work/check-locked"
  make_door_dir "$dir"
  chmod -R a+rX "$dir"
  chmod 555 "$dir"
  code=0
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$door" --check "$dir" > "$work/check-out" 2>&1 || code=$?
  [ "$code" = 1 ] || fail "--check as a user who cannot write ended with $code"
  grep -qF "PROBLEM  the door directory $dir: Permission denied" "$work/check-out" ||
    fail "--check does not tell the unwritable directory: $(cat "$work/check-out")"
  grep -qF "PROBLEM  cannot open the question bank $dir/QUESTION.DAT: Permission denied" "$work/check-out" ||
    fail "--check does not tell the bank it cannot write: $(cat "$work/check-out")"
  chmod 755 "$dir"
fi
echo "PASS: unknown switches, an unwritable door directory, an empty PLAYERS.DAT, --check"
