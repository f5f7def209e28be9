#!/usr/bin/env bash
# The renderer on a real terminal: fw_screendemo in an 80 x 25 tmux pane
# must read back (capture-pane) as the text of its screen model, with the
# cursor where the model has it, and must leave on a key with status 0.
# Usage: renderer_tmux.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
demo="$build/fw_screendemo"
[ -x "$demo" ] || { echo "FAIL: $demo not built"; exit 1; }

export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock="fw-renderer-$$"
work=$(mktemp -d)
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
tmx() { tmux -L "$sock" "$@"; }

"$demo" --dump > "$work/expected.txt"
expected_cursor=$("$demo" --cursor)
[ "$(wc -l < "$work/expected.txt")" -eq 25 ] || { echo "FAIL: dump is not 25 lines"; exit 1; }

printf 'set -g status off\nset -g remain-on-exit on\nset -g default-terminal screen\n' > "$work/tmux.conf"
# The exit status goes to a file: tmux does not always learn it.
tmx -f "$work/tmux.conf" -u new-session -d -s demo -x 80 -y 25 \
  "'$demo'; echo \$? > '$work/status.tmp'; mv '$work/status.tmp' '$work/status'"

shown=""
for _ in $(seq 100); do
  tmx capture-pane -p -t demo > "$work/shown.txt"
  if grep -q "Press any key to leave." "$work/shown.txt"; then shown=yes; break; fi
  sleep 0.1
done
[ -n "$shown" ] || { echo "FAIL: the demo screen never appeared"; cat "$work/shown.txt"; exit 1; }
sleep 0.3
tmx capture-pane -p -t demo > "$work/shown.txt"
[ "$(tmx display -p -t demo '#{pane_width}x#{pane_height}')" = "80x25" ] || { echo "FAIL: pane is not 80x25"; exit 1; }

trim() { sed -e 's/[[:space:]]*$//' "$1"; }
if ! diff <(trim "$work/expected.txt") <(trim "$work/shown.txt") > "$work/diff.txt"; then
  echo "FAIL: the terminal does not show the model's text"
  cat "$work/diff.txt"
  exit 1
fi
cursor=$(tmx display -p -t demo '#{cursor_x} #{cursor_y}')
[ "$cursor" = "$expected_cursor" ] || { echo "FAIL: cursor at $cursor, model at $expected_cursor"; exit 1; }

tmx send-keys -t demo x
status=""
for _ in $(seq 50); do
  if [ -f "$work/status" ]; then status=$(cat "$work/status"); break; fi
  sleep 0.1
done
[ -n "$status" ] || { echo "FAIL: the demo did not leave on a key"; exit 1; }
[ "$status" = "0" ] || { echo "FAIL: exit status $status"; exit 1; }
echo "PASS: renderer output reads back as the model in tmux"
