#!/usr/bin/env bash
# Installs the Debian packages Frothwit needs to build, test and run its
# end-to-end checks, the Raspberry Pi cross builds (arm64, armhf: Debian's
# cross compilers, qemu-user, and the target's libraries as multiarch
# packages) and the package checks (lintian). Only what is missing is
# installed (needs root then).
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libtelnet-dev libsodium-dev nlohmann-json3-dev binkd tmux socat telnet rsh-redone-client faketime clang-format libansilove-dev
          dpkg-dev file man-db systemd iproute2 clang-14 libclang-rt-14-dev python3
          lintian logrotate g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user qemu-user-binfmt)
cross_architectures=(arm64 armhf)
cross_packages=(libtelnet-dev libgtest-dev libgmock-dev libsodium-dev libstdc++6)
for arch in "${cross_architectures[@]}"; do
  for package in "${cross_packages[@]}"; do packages+=("$package:$arch"); done
done

# (A library installed for several architectures is named with this
# machine's to be found.)
native=$(dpkg --print-architecture)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || dpkg -s "$package:$native" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  for arch in "${cross_architectures[@]}"; do
    dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
  done
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
