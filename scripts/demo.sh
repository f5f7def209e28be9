#!/usr/bin/env bash
# Installs what is missing, builds what the demo runs (the door and
# fw_bank), prepares a demo door directory (build/demo) from the shipped
# content and starts a local game in it (frothwit /L) on this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${FW_BUILD_DIR:-$root/build}
bash scripts/install-deps.sh
# Only what the demo runs: the door, and fw_bank for its question bank.
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target frothwit fw_bank
demo=${FW_DEMO_DIR:-$build/demo}
mkdir -p "$demo"
[ -f "$demo/FROTHWIT.CFG" ] || cp "$root/demo/FROTHWIT.CFG" "$demo/"
for file in INSTRUCT.FW PASSOUT.ANS PASSOUT.ASC; do
  [ -f "$root/content/$file" ] && [ ! -f "$demo/$file" ] && cp "$root/content/$file" "$demo/"
done
for file in "$root"/content/help/*.HLP "$build"/help/*.HLP; do
  [ -f "$file" ] && cp -n "$file" "$demo/"
done
if [ ! -f "$demo/QUESTION.DAT" ] && [ -x "$build/fw_bank" ] && [ -f "$root/content/questions.txt" ]; then
  # Its log line goes with the door's, in the demo directory.
  FROTHWIT_LOG="$demo/FROTHWIT.LOG" "$build/fw_bank" import "$root/content/questions.txt" "$demo/QUESTION.DAT"
fi
cd "$demo"
if [ -x "$build/frothwit" ]; then
  exec "$build/frothwit" /L "$@"
fi
exec "$build/fw_screendemo"
