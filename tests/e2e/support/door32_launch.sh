#!/usr/bin/env bash
# The BBS side of a telnet call, for the end-to-end checks: socat accepts
# the connection and runs this (nofork) with the socket as standard input
# and output. The socket is handed to the door as descriptor 3 (the handle
# DOOR32.SYS names, or /SOCKET:3); the door's own standard I/O is the
# sysop's terminal.
# Usage: door32_launch.sh DOOR DIR  (the door's arguments are the words of
# DIR/door-args when it exists, else DOOR32.SYS; socat's EXEC could not
# carry a colon)
set -eu
exec 3<&0
exec </dev/tty >/dev/tty 2>>"$2/door.err"
cd "$2"
args=DOOR32.SYS
[ -f door-args ] && args=$(cat door-args)
# shellcheck disable=SC2086  # the words are the arguments
exec "$1" $args
