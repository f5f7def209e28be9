# One 80 x 25 pane of a private tmux server for the end-to-end checks
# (sourced, not run by itself). Before sourcing, set `pane` to the session
# name and `pane_prefix` to the socket's name; after it, `work` is a scratch
# directory removed at exit together with the server, and $work/tmux.conf a
# configuration without the status line.
# require_tools TOOL...: stops with a clear line unless each is installed.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
  done
}
require_tools tmux

work=$(mktemp -d)
socket="${pane_prefix:-fwpane}$$"
pane=${pane:-door}
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  # A program ended with its pane may still be writing its last files.
  for _ in $(seq 30); do rm -rf "$work" 2>/dev/null && break; sleep 0.1; done
}
trap cleanup EXIT
printf 'set -g status off\nset -g default-terminal screen\n' > "$work/tmux.conf"

# A command prefix that starts a program's clock at the given local time
# ("2024-03-15 10:00:00"), running on from there. libfaketime is preloaded
# directly: the faketime wrapper names a semaphore after its process id, and
# one left behind by a killed run makes a later run with that id fail.
fake_clock() {
  local lib
  lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
  [ -n "$lib" ] || { echo "FAIL: libfaketime is not installed" >&2; exit 1; }
  printf "env LD_PRELOAD='%s' FAKETIME='@%s'" "$lib" "$1"
}

screen() { tmux -L "$socket" capture-pane -p -t "$pane"; }
fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  screen >&2 || true
  exit 1
}
# wait_for TEXT [TENTHS]: until the screen shows the text (a fixed string),
# for up to 30 seconds or the given tenths of a second.
wait_for() {
  for _ in $(seq "${2:-300}"); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
}
wait_gone() {
  for _ in $(seq 300); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "the screen still shows '$1'"
}
# The 1-based screen row, without trailing blanks.
row() { screen | sed -n "$1p" | sed -e 's/[[:space:]]*$//'; }
expect_row() {
  local got
  got=$(row "$1")
  [ "$got" = "$2" ] || fail "row $1 is '$got', expected '$2'"
}

# The same for a second window named "caller" (a telnet client or another
# terminal the caller plays in), beside the door's pane.
cscreen() { tmux -L "$socket" capture-pane -p -t caller; }
ckeys() { tmux -L "$socket" send-keys -t caller "$@"; }
crow() { cscreen | sed -n "$1p" | sed -e 's/[[:space:]]*$//'; }
cfail() {
  echo "--- caller's screen:" >&2
  cscreen >&2 || true
  fail "$@"
}
cwait_for() {
  for _ in $(seq 300); do
    cscreen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  cfail "the caller's screen never showed '$1'"
}
