#!/usr/bin/env bash
# Installs what is missing, builds, prepares a demo door directory and starts
# a local game in it (frothwit /L) on this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
bash scripts/build.sh build
demo="$root/build/demo"
if [ ! -f "$demo/FROTHWIT.CFG" ]; then
  mkdir -p "$demo"
  cp -r "$root"/demo/. "$demo"/
fi
cd "$demo"
if [ -x "$root/build/frothwit" ]; then
  exec "$root/build/frothwit" /L
fi
exec "$root/build/fw_screendemo"
