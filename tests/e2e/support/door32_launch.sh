#!/usr/bin/env bash
# The BBS side of a telnet call, for the end-to-end checks: socat accepts
# the connection and runs this (nofork) with the socket as standard input
# and output. The socket is handed to the door as descriptor 3 (the handle
# DOOR32.SYS names); the door's own standard I/O is the sysop's terminal.
# Usage: door32_launch.sh DOOR DIR
set -eu
exec 3<&0
exec </dev/tty >/dev/tty 2>>"$2/door.err"
cd "$2"
exec "$1" DOOR32.SYS
