#!/usr/bin/env bash
# fw_help builds the shipped help files from their texts byte for byte, and
# refuses a text it cannot turn into a help file with a message and a
# non-zero exit.
# Usage: fw_help.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
tool="$build/fw_help"
if [ ! -x "$tool" ]; then
  echo "fw_help not built in $build: nothing to check"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# One help file for every screen of the utility, and one for input prompts.
for topic in MAIN CONFIG QUESTIONS QEDIT PLAYERS PEDIT TEXTFILE 0; do
  text="$source/content/help/$topic.txt"
  [ -f "$text" ] || fail "no help text $topic.txt"
  "$tool" "$text" "$work/$topic.HLP" || fail "fw_help refused $topic.txt"
  cmp "$work/$topic.HLP" "$source/content/help/$topic.HLP" ||
    fail "content/help/$topic.HLP is not built from $topic.txt (run: fw_help $topic.txt $topic.HLP)"
  lines=$(awk 'END { print NR }' "$text")
  size=$(stat -c %s "$work/$topic.HLP")
  [ "$size" -eq $(( (lines + 1) * 71 )) ] || fail "$topic.HLP is $size bytes for $lines lines"
done

printf 'fine\n%071d\n' 0 > "$work/long.txt"
if "$tool" "$work/long.txt" "$work/long.HLP" 2>"$work/err"; then fail "a 71-column line was accepted"; fi
grep -q "line 2 is longer than 70 columns" "$work/err" || fail "no message naming the long line"
if "$tool" "$work/missing.txt" "$work/x.HLP" 2>/dev/null; then fail "a missing text was accepted"; fi
if "$tool" 2>/dev/null; then fail "no arguments were accepted"; fi
echo "OK: the shipped help files match their texts"
