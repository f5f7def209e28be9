#!/usr/bin/env bash
# The Debian packages as a sysop meets them. For each architecture named
# (default: this machine's) scripts/package.sh builds the package, its
# contents are checked (every program with its compressed manual page, the
# copyright and changelog, the dependencies dpkg-shlibdeps found) and
# lintian must report neither an error nor a warning. The package of this
# machine's architecture is then installed (as root), its door answers
# --version, its service's user and door directory exist, and dpkg removes
# it again with nothing of it left. Refuses to touch a frothwit package
# that was installed before.
# Usage: scripts/package-check.sh [ARCH...]
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "FAIL: $*" >&2; exit 1; }
native=$(dpkg --print-architecture)
[ $# -gt 0 ] || set -- "$native"

check_contents() {  # DEB ARCH
  local deb=$1 arch=$2 depends contents program
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb is not for $arch"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libtelnet2 libc6; do
    grep -q "$library" <<< "$depends" || fail "$deb does not depend on $library: $depends"
  done
  # The C++ runtime is linked into the programs: neither a dependency nor
  # a library the door loads at its start.
  ! grep -q "libstdc++" <<< "$depends" || fail "$deb depends on libstdc++6: $depends"
  ! objdump -p "$(dirname "$deb")/frothwit" | grep -q "NEEDED.*libstdc++" ||
    fail "$deb: the door loads libstdc++ at its start"
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for program in $(sed -n 's|^\./usr/bin/||p' <<< "$contents"); do
    grep -qE "^\./usr/share/man/man[1-8]/$program\.[1-8]\.gz$" <<< "$contents" ||
      fail "$deb: $program has no compressed manual page"
  done
  for file in usr/bin/frothwit usr/share/doc/frothwit/copyright usr/share/doc/frothwit/changelog.gz \
    usr/lib/sysusers.d/frothwit.conf usr/lib/tmpfiles.d/frothwit.conf etc/logrotate.d/frothwit; do
    grep -qx "\./$file" <<< "$contents" || fail "$deb has no /$file"
  done
  file -b "$(dirname "$deb")/frothwit" | grep -q "$(case $arch in amd64) echo x86-64 ;; arm64) echo aarch64 ;; armhf) echo ARM, EABI5 ;; esac)" ||
    fail "$deb: the door is not built for $arch: $(file -b "$(dirname "$deb")/frothwit")"
  lintian --fail-on error,warning "$deb" > "$(dirname "$deb")/lintian.log" 2>&1 ||
    fail "lintian on $deb: $(grep -v 'root privileges' "$(dirname "$deb")/lintian.log")"
}

install_and_remove() {  # DEB
  local deb=$1 user_before dir_before
  [ "$(id -u)" = 0 ] || fail "the package check installs a package: run it as root"
  if [ "$(dpkg-query -W -f='${db:Status-Status}' frothwit 2>/dev/null || true)" = installed ]; then
    fail "a frothwit package is installed on this machine already; remove it first"
  fi
  user_before=$(getent passwd frothwit || true)
  dir_before=$([ -e /var/lib/frothwit ] && echo yes || true)
  # From here a failure still removes what it installed.
  trap 'dpkg -P frothwit > /dev/null 2>&1 || true' EXIT
  dpkg -i "$deb" > /dev/null || fail "dpkg -i failed"
  mapfile -t files < <(dpkg -L frothwit)
  [ "$(/usr/bin/frothwit --version | sed -n 1p)" = "frothwit (Frothwit) $(dpkg-deb -f "$deb" Version)" ] ||
    fail "the installed door's --version: $(/usr/bin/frothwit --version)"
  [ -f /usr/share/frothwit/questions.txt ] || fail "the package did not install the shared files"
  man -w frothwit > /dev/null 2>&1 || fail "man does not find frothwit(6)"
  if command -v systemd-sysusers > /dev/null; then
    getent passwd frothwit > /dev/null || fail "the package made no user frothwit"
    [ "$(stat -c %U /var/lib/frothwit 2>/dev/null)" = frothwit ] || fail "/var/lib/frothwit is not frothwit's"
    # The door the service runs there, made as the sysop is told to.
    runuser -u frothwit -- fw_util --init /var/lib/frothwit --bbs-name "Package BBS" --sysop "Check" > /dev/null ||
      fail "fw_util --init /var/lib/frothwit as frothwit failed"
    systemd-analyze verify /lib/systemd/system/frothwit-telnet.socket /lib/systemd/system/frothwit-telnet@.service \
      2> /tmp/frothwit-verify.$$ || fail "systemd-analyze: $(cat /tmp/frothwit-verify.$$)"
    rm -f /tmp/frothwit-verify.$$
  fi
  if command -v logrotate > /dev/null; then
    logrotate -d /etc/logrotate.d/frothwit > /tmp/frothwit-logrotate.$$ 2>&1 ||
      fail "logrotate does not take the entry: $(cat /tmp/frothwit-logrotate.$$)"
    rm -f /tmp/frothwit-logrotate.$$
  fi
  dpkg -P frothwit > /dev/null || fail "dpkg -P failed"
  trap - EXIT

  status=$(dpkg-query -W -f='${db:Status-Status}' frothwit 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = not-installed ] || fail "after dpkg -P the package is '$status'"
  for file in "${files[@]}"; do
    [ -d "$file" ] && continue  # shared directories such as /usr/bin stay
    [ ! -e "$file" ] || fail "dpkg -P left $file behind"
  done
  for dir in /usr/share/frothwit /usr/share/doc/frothwit /usr/libexec/frothwit; do
    [ ! -e "$dir" ] || fail "dpkg -P left $dir behind"
  done
  # The user and the door directory stay with the sysop's data, as Debian
  # keeps them; what this check made for itself goes again.
  [ -n "$dir_before" ] || rm -rf /var/lib/frothwit
  [ -n "$user_before" ] || ! getent passwd frothwit > /dev/null || userdel frothwit
}

for arch in "$@"; do
  deb=$(bash scripts/package.sh "$arch") || fail "scripts/package.sh $arch failed"
  check_contents "$deb" "$arch"
  if [ "$arch" = "$native" ]; then
    install_and_remove "$deb"
  fi
  echo "Package check passed: $(basename "$deb") is lintian-clean$([ "$arch" = "$native" ] && echo ", installs, runs and removes cleanly")."
done
