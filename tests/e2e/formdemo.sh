#!/usr/bin/env bash
# The screen kit in a real terminal: fw_formdemo in tmux, keys typed with
# send-keys, the screen read back with capture-pane. Covers a text field, a
# date field through its mask, F1 help with the viewer on a shipped .HLP
# file, the progress box, the yes/no question and the maker's banner.
# Usage: formdemo.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
demo="$build/fw_formdemo"
if [ ! -x "$demo" ]; then
  echo "fw_formdemo not built in $build: nothing to check"
  exit 0
fi

pane=demo pane_prefix=fwformdemo
. "$(dirname "$0")/support/pane.bash"
cp "$source"/content/help/*.HLP "$work/"

line() { screen | sed -n "${1}p"; }
# One key at a time: the kit drops type-ahead when it starts reading a key,
# as the utility always has, so keys are typed at a human pace.
keys() {
  for key in "$@"; do
    tmux -L "$socket" send-keys -t demo "$key"
    sleep 0.15
  done
}

tmux -L "$socket" new-session -d -s demo -x 80 -y 25 \
  "cd '$work' && TERM=xterm '$demo'; echo \$? > '$work/exit-code'; sleep 60"
wait_for "Frothwit Screen Kit Form Demo"
wait_for "Name : Nobody"
line 1 | grep -q "Time: " || fail "no clock on the top line"

# A text field: the first key replaces the old value.
keys n B o b Enter
wait_for "Name : Bob "
# A date: eight digits through the mask.
keys d 1 2 2 5 1 9 9 4 Enter
wait_for "Date : 12/25/1994"
# A number field ignores letters.
keys c x 4 2 Enter
wait_for "Count: 42 "

# F1: the help menu, the viewer on MAIN.HLP, and back to the same screen.
before=$(screen | sed -n '2,24p')
keys F1
wait_for "[ Help System ]"
wait_for "Current Area"
keys Enter
wait_for "FW_UTIL - THE MAIN MENU"
line 23 | grep -qF "= Top/End of File" || fail "no key legend in the viewer"
keys Down
wait_for "This is where FW_Util starts."
line 3 | grep -qF "FW_UTIL - THE MAIN MENU" && fail "Down did not scroll the viewer"
keys End
wait_for "you last used."
keys Escape
wait_gone "[ Help System ]"
[ "$(screen | sed -n '2,24p')" = "$before" ] || fail "the screen under the help window came back changed"

# The progress box counts and closes by itself.
keys p
wait_for "Counting to ten"
wait_gone "Counting to ten"

# Quit asks first: N stays, Y leaves with the maker's banner.
keys q
wait_for "Leave the form demo now?"
keys n
wait_gone "Leave the form demo now?"
keys q
wait_for "Leave the form demo now?"
keys y
wait_for "Frothwit - the beer-soaked quiz door"
for _ in $(seq 50); do
  [ -f "$work/exit-code" ] && break
  sleep 0.1
done
[ "$(cat "$work/exit-code" 2>/dev/null)" = "0" ] || fail "fw_formdemo did not end with exit code 0"
echo "OK: form, help viewer, progress box and yes/no question in a terminal"
