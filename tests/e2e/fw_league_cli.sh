#!/usr/bin/env bash
# fw_league's commands as a sysop types them, outside any mailer: --help
# and --version, init of a board and a hub and what it refuses, the keys
# printed and exchanged, members admitted and changed, and the messages,
# log lines and exit codes of the failures a sysop meets first.
# Usage: fw_league_cli.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tool="$build/fw_league"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FROTHWIT_LOG="$work/FROTHWIT.LOG"

fail() { echo "FAIL: $*" >&2; exit 1; }
# expect_exit STATUS WHAT ARGS...: runs fw_league ARGS in the current
# directory, its output in $work/msg.txt and $work/err.txt.
expect_exit() {
  local want=$1 what=$2 status=0
  shift 2
  "$tool" "$@" > "$work/msg.txt" 2> "$work/err.txt" || status=$?
  [ "$status" -eq "$want" ] || fail "$what gave exit $status: $(cat "$work/msg.txt" "$work/err.txt")"
}
says() { grep -qF -- "$1" "$work/msg.txt" "$work/err.txt" || fail "no '$1' in: $(cat "$work/msg.txt" "$work/err.txt")"; }
[ -x "$tool" ] || fail "fw_league not built in $build"

cd "$work"
expect_exit 0 "--help" --help
says "Usage: fw_league init --board NAME"
says "See fw_league(8)."
expect_exit 0 "--version" --version
grep -qx "fw_league (Frothwit) [0-9.]*" msg.txt || fail "version line: $(cat msg.txt)"
expect_exit 0 "toss --help" toss --help
says "Usage: fw_league"
expect_exit 2 "no command"
says "Try 'fw_league --help'."
expect_exit 2 "an unknown command" tally
says "unknown command tally"

mkdir board hub
cd board
expect_exit 2 "a bad address" init --board "Moon BBS" --address 21/101 --hub 21:1/100 --outbound ob --inbound in
says "--address wants zone:net/node (for example 21:1/101), not '21/101'"
expect_exit 2 "no hub" init --board "Moon BBS" --address 21:1/101 --outbound ob --inbound in
says "a board's init wants --hub ADDRESS"
expect_exit 2 "a control character" init --board $'Moon\033BBS' --address 21:1/101 --hub 21:1/100 --outbound ob --inbound in
says "the name holds a control character"
[ ! -e LEAGUE.CFG ] && [ ! -e LEAGUE.KEY ] || fail "a refused init left files"
expect_exit 1 "a command before init" members
says "LEAGUE.CFG: No such file or directory"
says "fw_league init makes one"

expect_exit 0 "a board's init" init --board "Moon BBS" --address 21:1/101 --hub 21:1/100 --outbound ob --inbound in
board_key=$(sed -n 3p "$work/msg.txt")
[[ "$board_key" == ed25519:* ]] || fail "init printed no key: $(cat "$work/msg.txt")"
[ "$(stat -c %a LEAGUE.KEY)" = 600 ] || fail "LEAGUE.KEY is $(stat -c %a LEAGUE.KEY)"
grep -qx "outbound = $work/board/ob" LEAGUE.CFG || fail "the outbound is not made absolute: $(cat LEAGUE.CFG)"
grep -qF "The league table has not arrived yet." LEAGUE.ASC || fail "no waiting bulletin"
expect_exit 0 "key" key
[ "$(cat "$work/msg.txt")" = "$board_key" ] || fail "key printed $(cat "$work/msg.txt"), init $board_key"
expect_exit 1 "a second init" init --board "Moon BBS" --address 21:1/101 --hub 21:1/100 --outbound ob --inbound in
says "LEAGUE.CFG exists already"
expect_exit 1 "admit on a board" admit 21:1/102 "$board_key" "Cave BBS"
says "only a hub admits members"
mkdir in
expect_exit 1 "a toss before trust-hub" toss
says "the hub's key is not known yet (fw_league trust-hub KEY records it)"
grep -qF "fw_league: league toss: the hub's key is not known yet" "$FROTHWIT_LOG" || fail "no log line: $(cat "$FROTHWIT_LOG")"
expect_exit 1 "a send without players" send
says "standings not sent: $work/board/PLAYERS.DAT"
grep -qF "league standings not sent: $work/board/PLAYERS.DAT" "$FROTHWIT_LOG" || fail "no log line for the send"
chmod 644 LEAGUE.KEY
expect_exit 1 "a key others may read" key
says "others than its owner may read or change it"
chmod 600 LEAGUE.KEY

cd ../hub
expect_exit 0 "a hub's init" init --hub --name "The Trivia League" --address 21:1/100 --outbound ob --inbound in
hub_key=$(sed -n 3p "$work/msg.txt")
expect_exit 0 "no members yet" members
says "No members yet"
expect_exit 2 "a bad key" admit 21:1/101 ed25519:nonsense "Moon BBS"
says "not a league key"
expect_exit 1 "the hub's own address" admit 21:1/100 "$board_key" "Moon BBS"
says "that is the hub's own address"
expect_exit 0 "admit" admit 21:1/101 "$board_key" "Moon BBS"
says "Admitted 21:1/101 (Moon BBS)."
expect_exit 0 "admit again" admit 21:1/101 "$board_key" "The Moon BBS"
says "Changed 21:1/101 (The Moon BBS)."
expect_exit 0 "members" members
[ "$(cat "$work/msg.txt")" = "$(printf '%-16s %s %s' 21:1/101 "$board_key" "The Moon BBS")" ] || fail "members: $(cat "$work/msg.txt")"
expect_exit 1 "send on a hub" send
says "this is a hub"
expect_exit 1 "a toss without its inbound" toss
says "the inbound $work/hub/in: No such file or directory"
mkdir in
expect_exit 0 "a toss with nothing in" toss
says "0 counted, 0 not newer, 0 refused."
printf 'PK\003\004 not ours\n' > in/junk.fwl
printf 'an echomail bundle\n' > in/0000fff1.su0
expect_exit 0 "a toss of a stray file" toss
says "0 counted, 0 not newer, 1 refused."
says "refused packets are in league/bad; the log says why"
grep -qF "league packet $work/hub/in/junk.fwl refused: malformed: not a league packet header; moved to $work/hub/league/bad/junk.fwl" \
  "$FROTHWIT_LOG" || fail "no log line for the refused packet: $(cat "$FROTHWIT_LOG")"
[ -f league/bad/junk.fwl ] && [ ! -e in/junk.fwl ] || fail "the refused packet is not in league/bad"
[ -f in/0000fff1.su0 ] || fail "the toss touched another program's file"

cd ../board
expect_exit 0 "trust-hub" trust-hub "$hub_key"
expect_exit 0 "a board's members" members
says "hub 21:1/100 $hub_key"
man -l "$build/man/fw_league.8" 2>/dev/null | grep -q "fw_league - a league of Frothwit boards" || fail "the manual page"
echo "PASS: fw_league's commands"
