#!/usr/bin/env bash
# A league carried by real mailers on loopback: a hub and two boards (one
# in another zone), each with its own binkd and configuration. The boards
# send (one by a caller's game in the door, one by fw_league send), their
# binkd clients call the hub's binkd, the hub tosses and answers with its
# table, the boards call again and toss, and the league bulletins list
# every board's players with their figures; the door's G shows the table.
# Skipped (exit 77) where binkd is not installed.
# Usage: league_binkd.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
binkd=$(command -v binkd || true)
[ -n "$binkd" ] || [ ! -x /usr/sbin/binkd ] || binkd=/usr/sbin/binkd
if [ -z "$binkd" ]; then
  echo "SKIP: binkd is not installed (the Debian package binkd; scripts/install-deps.sh installs it)"
  exit 77
fi
. "$(dirname "$0")/game_e2e_lib.bash"
. "$(dirname "$0")/support/records.bash"
require_tools python3 ss iconv
league="$build/fw_league"
[ -x "$league" ] || fail "$league not built"

hub_pid=
stop_hub() {
  [ -z "$hub_pid" ] || kill "$hub_pid" 2>/dev/null || true
  cleanup
}
trap stop_hub EXIT

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
hub_port=$(free_port)
today=$(date +%m/%d/%Y)
month_name=$(date +"%B %Y")

# A mailer's directories under DIR and its binkd configuration.
# binkd_conf DIR NAME ADDRESS HOMEZONE PORT NODE-LINES
binkd_conf() {
  mkdir -p "$1/ob" "$1/in" "$1/in-unsecure" "$1/tmp"
  cat > "$1/binkd.conf" <<CONF
log $1/binkd.log
loglevel 4
conlog 0
domain fidonet $1/ob $4
address $3@fidonet
sysname "$2"
sysop "Sysop of $2"
location "Loopback"
nodeinfo 115200,TCP,BINKP
iport $5
oport $hub_port
bindaddr 127.0.0.1
inbound $1/in
inbound-nonsecure $1/in-unsecure
temp-inbound $1/tmp
pid-file $1/binkd.pid
try 1
hold 0
$6
CONF
}

# fw_league in DIR; its output in $out.
in_dir() { local dir=$1; shift; out=$(cd "$dir" && FROTHWIT_LOG="$dir/FROTHWIT.LOG" "$league" "$@") || fail "fw_league $* in $dir: $out"; }

hub="$work/hub" moon="$work/moon" star="$work/star"
mkdir -p "$hub/league" "$star"
make_demo_dir "$moon"
binkd_conf "$hub" "Trivia Hub" 21:1/100 21 "$hub_port" \
  "node 21:1/101@fidonet - moonpass
node 2:5/7@fidonet - starpass"
# Moon tosses from binkd's hook for received files; Star by hand.
binkd_conf "$moon/mail" "Moon BBS" 21:1/101 21 "$(free_port)" "node 21:1/100@fidonet 127.0.0.1:$hub_port moonpass
exec \"/bin/sh -c 'cd $moon && $league toss > $moon/hook.out 2>&1'\" *.fwl"
binkd_conf "$star/mail" "Star Base" 2:5/7 2 "$(free_port)" "node 21:1/100@fidonet 127.0.0.1:$hub_port starpass"

in_dir "$hub" init --hub --name "The Trivia League" --address 21:1/100 --outbound "$hub/ob" --inbound "$hub/in"
in_dir "$hub" key; hub_key=$out
in_dir "$moon" init --board "Moon BBS" --address 21:1/101 --hub 21:1/100 --outbound "$moon/mail/ob" --inbound "$moon/mail/in"
in_dir "$moon" key; moon_key=$out
in_dir "$star" init --board "Star Base" --address 2:5/7 --hub 21:1/100 --outbound "$star/mail/ob" --inbound "$star/mail/in"
in_dir "$star" key; star_key=$out
in_dir "$hub" admit 21:1/101 "$moon_key" "Moon BBS"
in_dir "$hub" admit 2:5/7 "$star_key" "Star Base"
in_dir "$moon" trust-hub "$hub_key"
in_dir "$star" trust-hub "$hub_key"
in_dir "$hub" members
[ "$(echo "$out" | wc -l)" = 2 ] || fail "the hub lists $(echo "$out" | wc -l) members: $out"
[ "$(stat -c %a "$moon/LEAGUE.KEY")" = 600 ] || fail "the secret key is not the owner's alone"

# This month's players. Star's sysop runs an old board whose file kept a
# name with escapes in it; both boards have an Alice.
{ player_bytes 0 "" 0 0 0 0 0 "" 0 0
  player_bytes 1 "Alice" 0 0 120 30 0 "$today" 0 0
  player_bytes 2 "Bob" 0 0 40 10 0 "$today" 0 0; } > "$moon/PLAYERS.DAT"
printf '%s\r\n' "$today" > "$moon/GAMEINFO.FW"
{ player_bytes 0 "" 0 0 0 0 0 "" 0 0
  player_bytes 1 "Alice" 0 0 200 50 0 "$today" 0 0
  player_bytes 2 "Zed" 0 0 90 10 0 "$today" 0 0
  player_bytes 3 $'\e[2J\e[5mEvil' 0 0 30 0 0 "$today" 0 0; } > "$star/PLAYERS.DAT"
printf '%s\r\n' "$today" > "$star/GAMEINFO.FW"

# Moon: a caller plays one question right, looks at the league (nothing has
# arrived yet), stops; the door sends the standings by itself.
start_door door "$moon" "FROTHWIT_LOG='$moon/FROTHWIT.LOG' '$door' /L"
wait_for "What is your name:"
keys "ella endtoend" Enter
wait_for "Do you wish ANSI graphics? (Y/n)"
keys n Enter
wait_for "Press Any Key to Continue:"
keys x
wait_for "Are you sure that you wish to play? (y/N):"
keys y Enter
page_through_instructions
expect_screen "See the [G]lobal league rankings"
keys q Enter
wait_for "$answer_prompt"
answer_right 1
keys g Enter
wait_for "The league table has not arrived yet."
wait_for "Press Any Key to Continue:"
keys x
wait_for "$menu_prompt"
keys s Enter
wait_for "Top Belchers"
keys x
wait_for "Now returning you to"
keys x
[ "$(wait_exit door "$moon")" = 0 ] || fail "the door did not end with 0"
grep -q '^\^.*/league/out/s.*\.fwl$' "$moon/mail/ob/00010064.flo" || fail "the door queued no standings: $(cat "$moon/mail/ob/00010064.flo" 2>&1)"

in_dir "$star" send
# Star is in zone 2: its files for the hub (zone 21) are in outbound.015.
[ -f "$star/mail/ob.015/00010064.flo" ] || fail "no file list for the hub in star's zone-21 outbound"

"$binkd" -s "$hub/binkd.conf" >"$hub/binkd.out" 2>&1 &
hub_pid=$!
for _ in $(seq 100); do
  ss -ltn | grep -q ":$hub_port " && break
  sleep 0.1
done
ss -ltn | grep -q ":$hub_port " || fail "the hub's binkd does not listen: $(cat "$hub/binkd.out" "$hub/binkd.log" 2>&1)"

# One call of each board's binkd to the hub: it sends what is listed, takes
# what the hub has for it, and ends.
poll_hub() {  # BOARD_DIR
  timeout 60 "$binkd" -p -P 21:1/100@fidonet "$1/mail/binkd.conf" >"$1/mail/binkd.out" 2>&1 ||
    fail "binkd of $1 failed: $(cat "$1/mail/binkd.out" "$1/mail/binkd.log" 2>&1)"
}
poll_hub "$moon"
poll_hub "$star"
[ "$(ls "$hub/in"/*.fwl | wc -l)" = 2 ] || fail "the hub's inbound holds: $(ls -l "$hub/in" "$hub/in-unsecure")"
# binkd removes each packet it has sent ("^" in the list).
if ls "$moon/league/out" | grep -q .; then fail "binkd left moon's sent packet: $(ls "$moon/league/out")"; fi

in_dir "$hub" toss
[ "$out" = "2 counted, 0 not newer, 0 refused, 2 tables sent." ] || fail "hub toss: $out"
[ -f "$hub/ob/00010065.flo" ] || fail "no table listed for moon"
[ -f "$hub/ob.002/00050007.flo" ] || fail "no table listed for star in the hub's zone-2 outbound"

poll_hub "$moon"
poll_hub "$star"
[ "$(cat "$moon/hook.out" 2>&1)" = "1 counted, 0 not newer, 0 refused." ] ||
  fail "binkd's hook did not toss on moon: $(cat "$moon/hook.out" "$moon/mail/binkd.log" 2>&1)"
in_dir "$star" toss
[ "$out" = "1 counted, 0 not newer, 0 refused." ] || fail "toss in $star: $out"

# The bulletins, byte for byte where figures stand: rank, name, board,
# score, beers, percent; then the boards by their best five.
player_line() { printf '%3d %-25s %-22s%9d%8d%7d%%\r' "$@"; }
board_line() { printf '%3d %-38s %-16s%10d%8d\r' "$@"; }
for board in "$moon" "$star"; do
  bulletin="$board/LEAGUE.ASC"
  grep -qF "The Trivia League" "$bulletin" || fail "$bulletin has no league name"
  grep -qF "Global League Rankings for $month_name" "$bulletin" || fail "$bulletin has no month"
  expected=(
    "$(player_line 1 Alice "Star Base" 200 50 80)"
    "$(player_line 2 Alice "Moon BBS" 120 30 80)"
    "$(player_line 3 Zed "Star Base" 90 10 90)"
    "$(player_line 4 Bob "Moon BBS" 40 10 80)"
    "$(player_line 5 "[2J[5mEvil" "Star Base" 30 0 100)"
    "$(player_line 6 "Ella Endtoend" "Moon BBS" 1 0 100)"
    "$(board_line 1 "Star Base" 2:5/7 320 3)"
    "$(board_line 2 "Moon BBS" 21:1/101 161 3)"
  )
  for line in "${expected[@]}"; do
    grep -qxF -- "$line" "$bulletin" || fail "$bulletin lacks the line '$line':
$(cat "$bulletin")"
  done
  if grep -q $'\e' "$bulletin"; then fail "$bulletin holds an escape"; fi
  if grep -q $'\e\[2J\e\[5m' "$board/LEAGUE.ANS"; then fail "$board/LEAGUE.ANS passes another board's escapes on"; fi
done

# A caller on Moon sees the league from the menu, the escapes harmless.
start_door door "$moon" "FROTHWIT_LOG='$moon/FROTHWIT.LOG' '$door' /L"
wait_for "What is your name:"
keys "ella endtoend" Enter
wait_for "Do you wish ANSI graphics? (Y/n)"
keys Enter
wait_for "Press Any Key to Continue:"
keys x
wait_for "$menu_prompt"
keys g Enter
wait_for "Global League Rankings for $month_name"
expect_screen "Alice                     Star Base"
expect_screen "[2J[5mEvil"
expect_screen "The Trivia League"
wait_for "Press Any Key to Continue:"
keys x
wait_for "$menu_prompt"
keys s Enter
wait_for "Top Belchers"
keys x
wait_for "Now returning you to"
keys x
[ "$(wait_exit door "$moon")" = 0 ] || fail "the second call did not end with 0"
[ -z "${FW_KEEP_LEAGUE:-}" ] || cp "$moon/LEAGUE.ASC" "$moon/LEAGUE.ANS" "$FW_KEEP_LEAGUE/"
echo "PASS: league over binkd (hub, a board in zone 21, a board in zone 2)"
