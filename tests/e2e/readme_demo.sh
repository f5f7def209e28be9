#!/usr/bin/env bash
# The README's first command in a real terminal: scripts/demo.sh prepares a
# demo door directory and starts a local game; a newcomer logs in, sees the
# opening cartoon and the adult-content question, declines, sees the rankings, and the door
# says goodbye and ends.
# Usage: readme_demo.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

pane=demo pane_prefix=fwreadme
. "$(dirname "$0")/support/pane.bash"

tmux -L "$socket" new-session -d -s demo -x 80 -y 25 \
  "cd '$source' && FW_BUILD_DIR='$build' FW_DEMO_DIR='$work/demo' TERM=xterm bash scripts/demo.sh; echo \$? > '$work/exit-code'; sleep 60"
wait_for "What is your name:"
tmux -L "$socket" send-keys -t demo "Demo Caller" Enter
wait_for "Do you wish ANSI graphics?"
tmux -L "$socket" send-keys -t demo Enter
wait_for "Where's the"
wait_for "Press Any Key to Continue:"
tmux -L "$socket" send-keys -t demo x
wait_for "Are you sure that you wish to play? (y/N):"
tmux -L "$socket" send-keys -t demo n Enter
wait_for "Top Belchers"
tmux -L "$socket" send-keys -t demo x
wait_for "Now returning you to Frothwit Demo BBS..."
tmux -L "$socket" send-keys -t demo x
for _ in $(seq 100); do
  [ -f "$work/exit-code" ] && break
  sleep 0.1
done
[ -f "$work/exit-code" ] || fail "the door did not end"
[ "$(cat "$work/exit-code")" = 0 ] || fail "exit code $(cat "$work/exit-code")"
[ -f "$work/demo/QUESTION.DAT" ] || fail "the demo directory has no QUESTION.DAT"
echo "README demo: ok"
