#!/usr/bin/env bash
# The Debian package as a sysop meets it: cpack builds it from the build
# tree, dpkg installs it, the installed door answers --version, and dpkg
# removes it again with nothing of it left on the machine. Needs root (CI
# runs as root on a fresh Debian 12); refuses to touch a frothwit package
# that was installed before.
# Usage: scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "the package check installs a package: run it as root"
if [ "$(dpkg-query -W -f='${db:Status-Status}' frothwit 2>/dev/null || true)" = installed ]; then
  fail "a frothwit package is installed on this machine already; remove it first"
fi

rm -f "$build"/frothwit_*.deb
(cd "$build" && cpack -G DEB > cpack.log) || fail "cpack failed: $(tail -5 "$build/cpack.log")"
deb=$(ls "$build"/frothwit_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libtelnet libstdc++6 libc6; do
  grep -q "$library" <<< "$depends" || fail "the package does not depend on $library: $depends"
done

contents=$(dpkg-deb -c "$deb")
# (The manual page is looked up in the package: minimal images leave manual
# pages out when a package is installed.)
grep -q '/usr/share/man/man6/frothwit.6$' <<< "$contents" || fail "the package has no frothwit(6)"

# From here a failure still removes what it installed.
trap 'dpkg -r frothwit > /dev/null 2>&1 || true' EXIT
dpkg -i "$deb" > /dev/null || fail "dpkg -i failed"
mapfile -t files < <(dpkg -L frothwit)
[ "$(/usr/bin/frothwit --version | sed -n 1p)" = "frothwit (Frothwit) $(dpkg-deb -f "$deb" Version)" ] ||
  fail "the installed door's --version: $(/usr/bin/frothwit --version)"
[ -f /usr/share/frothwit/questions.txt ] || fail "the package did not install the shared files"
dpkg -r frothwit > /dev/null || fail "dpkg -r failed"
trap - EXIT

status=$(dpkg-query -W -f='${db:Status-Status}' frothwit 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "after dpkg -r the package is '$status'"
for file in "${files[@]}"; do
  [ -d "$file" ] && continue  # shared directories such as /usr/bin stay
  [ ! -e "$file" ] || fail "dpkg -r left $file behind"
done
for dir in /usr/share/frothwit /usr/share/doc/frothwit /usr/libexec/frothwit; do
  [ ! -e "$dir" ] || fail "dpkg -r left $dir behind"
done
echo "Package check passed: $(basename "$deb") installs, runs and removes cleanly."
