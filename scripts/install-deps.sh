#!/usr/bin/env bash
# Installs the Debian packages Frothwit needs to build, test and run its
# end-to-end checks. Only what is missing is installed (needs root then).
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libtelnet-dev libsodium-dev nlohmann-json3-dev binkd tmux socat telnet rsh-redone-client faketime clang-format libansilove-dev
          dpkg-dev file man-db systemd iproute2 clang-14 libclang-rt-14-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
