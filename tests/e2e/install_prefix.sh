#!/usr/bin/env bash
# The installed programs on their own: `cmake --install` into a temporary
# prefix (and once more with DESTDIR), the programs' --version and --help,
# the manual pages through man -l, a door directory made by fw_util --init
# (and not made twice), then a whole local call in tmux and a stand-alone
# telnet call under the installed systemd service's command line, both from
# the installed files only (PATH holds nothing of the build or the source);
# at the end the uninstall target leaves each prefix as empty as it was.
# Usage: install_prefix.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/game_e2e_lib.bash"
. "$(dirname "$0")/support/line_e2e.bash"
require_tools man telnet systemd-socket-activate

# DESTDIR: the files under the staging root, the paths inside them without
# it; then the uninstall target takes them away, staging directories and all.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null || fail "DESTDIR install failed"
[ -x "$work/stage/usr/bin/frothwit" ] || fail "DESTDIR: no usr/bin/frothwit under the staging root"
grep -qx "ExecStart=/usr/libexec/frothwit/telnet-door %i" "$work/stage/usr/lib/systemd/system/frothwit-telnet@.service" ||
  fail "DESTDIR leaked into the service unit"
cmake --build "$build" --target uninstall >/dev/null || fail "the uninstall target failed"
[ ! -e "$work/stage" ] || fail "uninstall left the staging root: $(find "$work/stage" | head -5)"

prefix="$work/prefix"
mkdir -p "$prefix/share"
touch "$prefix/share/sysop-notes"  # someone else's file: it and its directory stay
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the build"

# What goes where.
for file in bin/frothwit bin/fw_util bin/fw_bank share/frothwit/questions.txt share/frothwit/INSTRUCT.FW \
  share/frothwit/PASSOUT.ANS share/frothwit/PASSOUT.ASC share/frothwit/help/MAIN.HLP \
  share/man/man6/frothwit.6.gz share/man/man8/fw_util.8.gz share/man/man1/fw_bank.1.gz \
  share/doc/frothwit/README.md share/doc/frothwit/sysop-guide.md share/doc/frothwit/copyright \
  share/doc/frothwit/changelog.gz libexec/frothwit/telnet-door lib/sysusers.d/frothwit.conf \
  lib/tmpfiles.d/frothwit.conf etc/logrotate.d/frothwit \
  lib/systemd/system/frothwit-telnet.socket lib/systemd/system/frothwit-telnet@.service \
  lib/systemd/system/frothwit-rlogin.socket lib/systemd/system/frothwit-rlogin@.service; do
  [ -e "$prefix/$file" ] || fail "the install has no $file"
done
# The league's program, its manual page and its packet format.
for file in bin/fw_league share/man/man8/fw_league.8.gz share/doc/frothwit/league.md; do
  [ -e "$prefix/$file" ] || fail "the install has no $file"
done
grep -qx "Accept=yes" "$prefix/lib/systemd/system/frothwit-telnet.socket" || fail "the socket unit does not accept"
grep -qx "Accept=yes" "$prefix/lib/systemd/system/frothwit-rlogin.socket" || fail "the rlogin socket unit does not accept"
grep -qx "ExecStart=$prefix/bin/frothwit /RLOGIN:0" "$prefix/lib/systemd/system/frothwit-rlogin@.service" ||
  fail "the rlogin service does not run the installed door"
grep -qx "ExecStart=$prefix/libexec/frothwit/telnet-door %i" "$prefix/lib/systemd/system/frothwit-telnet@.service" ||
  fail "the service does not run the installed script"
if command -v systemd-analyze >/dev/null; then
  # (Documentation= names the installed manual page: man finds it in the prefix.)
  MANPATH="$prefix/share/man" systemd-analyze verify "$prefix"/lib/systemd/system/frothwit-telnet.socket \
    "$prefix"/lib/systemd/system/frothwit-telnet@.service "$prefix"/lib/systemd/system/frothwit-rlogin.socket \
    "$prefix"/lib/systemd/system/frothwit-rlogin@.service 2>"$work/verify" || fail "systemd-analyze: $(cat "$work/verify")"
fi

# From here on only the installed programs are found.
export PATH="$prefix/bin:/usr/bin:/bin"
unset FROTHWIT_SHARE FROTHWIT_LOG
programs=(frothwit fw_util fw_bank)
if [ -x "$build/fw_node" ]; then programs+=(fw_node); fi
for program in "${programs[@]}"; do
  [ "$(command -v "$program")" = "$prefix/bin/$program" ] || fail "$program is not the installed one"
  [ "$("$program" --version | sed -n 1p)" = "$program (Frothwit) $version" ] || fail "$program --version"
  "$program" --help > "$work/help" || fail "$program --help ended with $?"
  grep -q -- "--version" "$work/help" || fail "$program --help does not list --version"
done

# The manual pages render without a warning and list what the door takes.
pages=(man6/frothwit.6.gz man8/fw_util.8.gz man1/fw_bank.1.gz)
if [ -x "$build/fw_node" ]; then pages+=(man8/fw_node.8.gz); fi
for page in "${pages[@]}"; do
  [ -f "$prefix/share/man/$page" ] || fail "the install has no $page"
  MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" > "$work/page" 2> "$work/page-warnings" ||
    fail "man -l $page failed"
  [ ! -s "$work/page-warnings" ] || fail "man -l $page warns: $(cat "$work/page-warnings")"
  grep -q "^NAME" "$work/page" || fail "$page has no NAME"
  grep -q "^EXIT STATUS" "$work/page" || fail "$page has no EXIT STATUS"
done
MANWIDTH=80 man -l "$prefix/share/man/man6/frothwit.6.gz" > "$work/page" 2>/dev/null
for switch in /L /F /NS /NB /H /STDIO /SOCKET: /UTF8 /CP437 --help --version FROTHWIT_LOG FROTHWIT_DRIVE_ \
  FROTHWIT.CFG QUESTION.DAT PLAYERS.DAT GAMEINFO.FW FROTHWIT.LOG; do
  grep -qF -- "$switch" "$work/page" || fail "frothwit(6) does not mention $switch"
done
for code in 0 1 2 3 4; do
  grep -qE "^       $code  " "$work/page" || fail "frothwit(6) does not list exit code $code"
done
MANWIDTH=80 man -l "$prefix/share/man/man8/fw_util.8.gz" > "$work/page" 2>/dev/null
grep -qF -- "--force" "$work/page" || fail "fw_util(8) does not list --force"

# A door directory from the installed share/ files, and no second one over it.
door_dir="$work/door"
fw_util --init "$door_dir" --bbs-name "Install Test BBS" --sysop "ada tester" > "$work/init-out" ||
  fail "fw_util --init ended with $?"
for file in FROTHWIT.CFG QUESTION.DAT PLAYERS.DAT GAMEINFO.FW INSTRUCT.FW PASSOUT.ANS PASSOUT.ASC MAIN.HLP; do
  [ -f "$door_dir/$file" ] || fail "fw_util --init made no $file"
done
[ "$(sed -n 3p "$door_dir/FROTHWIT.CFG" | tr -d '\r')" = "$door_dir/BULLET10.ASC" ] ||
  fail "the plain bulletin is not in the door directory: $(sed -n 3p "$door_dir/FROTHWIT.CFG")"
[ "$(tr -d '\r' < "$door_dir/GAMEINFO.FW")" = "$(date +%m/%d/%Y)" ] || fail "GAMEINFO.FW is not today"
sums=$(cd "$door_dir" && md5sum -- *)
code=0
fw_util --init "$door_dir" --bbs-name "Again" --sysop "Again" > /dev/null 2> "$work/init-err" || code=$?
[ "$code" = 1 ] || fail "a second --init ended with $code"
grep -qF -- "--force" "$work/init-err" || fail "the refusal does not mention --force: $(cat "$work/init-err")"
[ "$(cd "$door_dir" && md5sum -- *)" = "$sums" ] || fail "the refused --init changed the door's files"

# On a terminal, the names left out are asked (an empty answer keeps the
# default shown).
start_door asker "$work" "fw_util --init '$work/asked'"
current=asker
wait_for "BBS name [Your BBS Name]:"
keys "Asked BBS" Enter
wait_for "Sysop's name [Your Name]:"
keys Enter
wait_for "is ready"
[ "$(wait_exit asker "$work")" = 0 ] || fail "fw_util --init on a terminal did not end with 0"
[ "$(head -2 "$work/asked/FROTHWIT.CFG" | tr -d '\r' | paste -sd/)" = "Asked BBS/Your Name" ] ||
  fail "the asked names are not in FROTHWIT.CFG: $(head -2 "$work/asked/FROTHWIT.CFG")"
current=door

# S at the menu, and the keys through the rankings and the goodbye.
stop_and_say_goodbye() {
  keys s Enter
  wait_for "Top Belchers"
  keys x
  wait_for "Now returning you to Install Test BBS..."
  keys x
}

# A whole local call in the new directory.
start_door door "$door_dir" "frothwit /L"
wait_for "What is your name:"
keys "Ivy Installed" Enter
wait_for "Do you wish ANSI graphics? (Y/n)"
keys Enter
wait_for "Press Any Key to Continue:"
keys x
wait_for "Are you sure that you wish to play? (y/N):"
keys y Enter
page_through_instructions
keys q Enter
wait_for "$answer_prompt"
answer_right 1
stop_and_say_goodbye
[ "$(wait_exit door "$door_dir")" = 0 ] || fail "the local call did not end with 0"
[ "$(player_field "$door_dir/PLAYERS.DAT" 1 name)" = "Ivy Installed" ] || fail "the player was not saved"
[ -s "$door_dir/BULLET10.ASC" ] && [ -s "$door_dir/BULLET10.ANS" ] || fail "no bulletins in the door directory"
grep -qF "Ivy Installed" "$door_dir/BULLET10.ASC" || fail "the player is not in the bulletin"
[ ! -e "$door_dir/OLDSCORE.ASC" ] || fail "the first call of the month ran the monthly reset"
[ ! -s "$door_dir/FROTHWIT.LOG" ] || fail "the call logged faults: $(cat "$door_dir/FROTHWIT.LOG")"

# A stand-alone telnet call: the installed service's command line, with %i
# as systemd fills it in, started per connection as Accept=yes does.
exec_start=$(sed -n 's/^ExecStart=//p' "$prefix/lib/systemd/system/frothwit-telnet@.service")
exec_start=${exec_start//%i/5-127.0.0.1:2323-127.0.0.1:40000}
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
run_dir=""
if [ -x "$prefix/bin/fw_node" ]; then
  run_dir="$work/run"
  mkdir -m 700 "$run_dir"  # as the unit's RuntimeDirectory= makes it
fi
(cd "$door_dir" && exec systemd-socket-activate --listen="127.0.0.1:$port" --accept --inetd \
  --setenv=REMOTE_ADDR=::ffff:127.0.0.1 --setenv=PATH="$PATH" --setenv=FROTHWIT_RUN_DIR="$run_dir" \
  $exec_start) 2> "$work/activate.err" &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 50); do [ -n "$(ss -ltnH "sport = :$port" 2>/dev/null)" ] && break; sleep 0.1; done
current=caller
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s caller -x 80 -y 25 "telnet 127.0.0.1 $port; sleep 60"
wait_for "Press Any Key to Continue:"
screen | grep -qF "Reading configuration" && fail "the caller got the door's console"
keys x
wait_for "Are you sure that you wish to play? (y/N):"
if [ -n "$run_dir" ]; then
  # The headless call is seen from the sysop's shell: connection 5 is node 6.
  FROTHWIT_RUN_DIR="$run_dir" fw_node list > "$work/nodes" || fail "fw_node list ended with $?"
  grep -q "Guest 127.0.0.1" "$work/nodes" || fail "fw_node does not list the telnet call: $(cat "$work/nodes")"
  grep -qw 6 "$work/nodes" || fail "the telnet call is not node 6: $(cat "$work/nodes")"
fi
keys y Enter
page_through_instructions
stop_and_say_goodbye
wait_for "Connection closed by foreign host."
[ "$(player_field "$door_dir/PLAYERS.DAT" 2 name)" = "Guest 127.0.0.1" ] ||
  fail "the telnet caller was not saved as Guest 127.0.0.1"
[ ! -s "$door_dir/FROTHWIT.LOG" ] || fail "the telnet call logged faults: $(cat "$door_dir/FROTHWIT.LOG")"

# A stand-alone rlogin call: the installed rlogin service's command line, a
# board's rlogin client naming its caller "[BBS]ivy".
if command -v rlogin >/dev/null; then
  kill "$launcher" 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  exec_start=$(sed -n 's/^ExecStart=//p' "$prefix/lib/systemd/system/frothwit-rlogin@.service")
  (cd "$door_dir" && exec systemd-socket-activate --listen="127.0.0.1:$port" --accept --inetd \
    --setenv=PATH="$PATH" --setenv=FROTHWIT_RUN_DIR="$run_dir" $exec_start) 2> "$work/activate.err" &
  launcher=$!
  for _ in $(seq 50); do [ -n "$(ss -ltnH "sport = :$port" 2>/dev/null)" ] && break; sleep 0.1; done
  tmux -L "$socket" kill-session -t caller 2>/dev/null || true
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s caller -x 80 -y 25 \
    "TERM=xterm rlogin -p $port -l '[BBS]ivy' 127.0.0.1; sleep 60"
  wait_for "Press Any Key to Continue:"
  keys x
  wait_for "Are you sure that you wish to play? (y/N):"
  keys y Enter
  page_through_instructions
  stop_and_say_goodbye
  for _ in $(seq 50); do [ "$(player_field "$door_dir/PLAYERS.DAT" 3 name)" = "[bbs]ivy" ] && break; sleep 0.1; done
  [ "$(player_field "$door_dir/PLAYERS.DAT" 3 name)" = "[bbs]ivy" ] || fail "the rlogin caller was not saved as [bbs]ivy"
  [ ! -s "$door_dir/FROTHWIT.LOG" ] || fail "the rlogin call logged faults: $(cat "$door_dir/FROTHWIT.LOG")"
fi

# The uninstall target: every installed file and directory gone, the
# sysop's own file and the directory holding it left.
cmake --build "$build" --target uninstall >/dev/null || fail "the uninstall target failed"
left=$(cd "$prefix" && find . -mindepth 1 | sort | paste -sd' ')
[ "$left" = "./share ./share/sysop-notes" ] || fail "uninstall left behind: $left"
echo "PASS: installed programs, manual pages, fw_util --init, a local and a stand-alone telnet and rlogin call, uninstall"
