#!/usr/bin/env python3
"""A scripted caller for the door's end-to-end line checks.

Connects to the door over one of its lines and plays a script:
  --tty PATH        the far end of a serial cable (a pty of a socat pair)
  --tcp HOST:PORT   a telnet connection (telnet commands are stripped)
  --spawn CMD...    runs the door on a new pty as a BBS does for a standard
                    I/O door (after "--"); the caller is the pty's master side

Script steps (arguments after --script, one per argument):
  expect:REGEX[:SECONDS]   wait until the text received since the last match
                           (escape sequences removed) matches; fail on timeout
  send:TEXT                send TEXT (\\r \\n \\xNN escapes understood)
  noise:COUNT              send COUNT bytes of line noise (any byte, telnet
                           commands and escape sequences among them)
  sleep:SECONDS            keep reading for a while
  stall:SECONDS            read nothing for a while (a client that stopped
                           reading), or (--spawn) until the door has ended
  hangup                   close the connection (the end of the call)
  wait-exit:SECONDS        (--spawn) the door must have ended within SECONDS;
                           its exit status goes to the --status file

--log FILE writes every payload byte received (--raw-log FILE: every byte as
it came, telnet commands included); --pace FILE writes, for each
clock second in which bytes arrived, the second and the byte count.
"""
import argparse
import os
import pty
import re
import select
import socket
import sys
import time

ANSI = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[@-_]")


class Telnet:
    """Strips telnet commands from the received stream. This client never
    agrees to binary, so CR NUL is a CR (the NUL is no character)."""

    def __init__(self):
        self.state = "data"
        self.pending = b""

    def feed(self, data):
        out = bytearray()
        for byte in data:
            if self.state == "cr":
                self.state = "data"
                if byte == 0:
                    continue
            if self.state == "data":
                if byte == 255:
                    self.state = "iac"
                else:
                    out.append(byte)
                    if byte == 13:
                        self.state = "cr"
            elif self.state == "iac":
                if byte == 255:
                    out.append(255)
                    self.state = "data"
                elif byte in (251, 252, 253, 254):
                    self.state = "option"
                elif byte == 250:
                    self.state = "sb"
                else:
                    self.state = "data"
            elif self.state == "option":
                self.state = "data"
            elif self.state == "sb":
                if byte == 255:
                    self.state = "sb-iac"
            elif self.state == "sb-iac":
                self.state = "data" if byte == 240 else "sb"
        return bytes(out)


def noise(count):
    import random
    pick = random.Random(count)
    pieces = [b"\xff", b"\xff\xfb\x1f", b"\xff\xfa\x18", b"\x1b[A", b"\x1b[", b"\x00", b"\r\n", b"\r\x00"]
    out = bytearray()
    while len(out) < count:
        if pick.random() < 0.2:
            out += pick.choice(pieces)
        else:
            out.append(pick.randrange(256))
    return bytes(out[:count])


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


class Caller:
    def __init__(self, args):
        self.telnet = None
        self.child = None
        self.sock = None
        if args.tty:
            self.fd = os.open(args.tty, os.O_RDWR | os.O_NOCTTY)
            import termios
            import tty
            # TCSANOW: what the door sent before the caller opened its end
            # stays readable.
            tty.setraw(self.fd, termios.TCSANOW)
        elif args.tcp:
            host, port = args.tcp.rsplit(":", 1)
            deadline = time.time() + 10
            while True:
                try:
                    self.sock = socket.create_connection((host, int(port)))
                    break
                except OSError:
                    if time.time() > deadline:
                        raise
                    time.sleep(0.1)
            self.fd = self.sock.fileno()
            self.telnet = Telnet()
        else:
            pid, fd = pty.fork()
            if pid == 0:
                os.execvp(args.spawn[0], args.spawn)
            self.child = pid
            self.fd = fd
        self.text = b""  # received since the last match, escapes removed
        self.log = open(args.log, "wb") if args.log else None
        self.raw_log = open(args.raw_log, "wb") if args.raw_log else None
        self.pace = {}
        self.pace_file = args.pace
        self.closed = False
        self.exit_status = None

    def take(self, timeout):
        if self.closed:
            time.sleep(timeout)
            return
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return
        now = int(time.time())
        if self.raw_log:
            self.raw_log.write(data)
            self.raw_log.flush()
        if self.telnet:
            data = self.telnet.feed(data)
        self.pace[now] = self.pace.get(now, 0) + len(data)
        if self.log:
            self.log.write(data)
            self.log.flush()
        self.text += data

    def expect(self, pattern, seconds):
        regex = re.compile(pattern.encode("latin-1"), re.S)
        deadline = time.time() + seconds
        while True:
            plain = ANSI.sub(b"", self.text)
            match = regex.search(plain)
            if match:
                # Keep what came after the match for the next step.
                self.text = plain[match.end():]
                return
            if time.time() > deadline:
                sys.stderr.write("line_caller: timed out waiting for %r; last text:\n%r\n"
                                 % (pattern, plain[-600:]))
                sys.exit(1)
            self.take(0.05)

    def send(self, data):
        os.write(self.fd, data)

    def hangup(self):
        if self.sock:
            self.sock.close()
        else:
            os.close(self.fd)
        self.closed = True

    def stall(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.child and self.exit_status is None:
                pid, status = os.waitpid(self.child, os.WNOHANG)
                if pid:
                    self.exit_status = os.waitstatus_to_exitcode(status)
                    return
            time.sleep(0.05)

    def wait_exit(self, seconds, status_file):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.exit_status is None:
                pid, status = os.waitpid(self.child, os.WNOHANG)
                if pid:
                    self.exit_status = os.waitstatus_to_exitcode(status)
            if self.exit_status is not None:
                if status_file:
                    with open(status_file, "w") as out:
                        out.write("%d\n" % self.exit_status)
                return
            time.sleep(0.05)
        sys.stderr.write("line_caller: the door did not end within %s s\n" % seconds)
        sys.exit(1)

    def finish(self):
        if self.pace_file:
            with open(self.pace_file, "w") as out:
                for second in sorted(self.pace):
                    out.write("%d %d\n" % (second, self.pace[second]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tty")
    parser.add_argument("--tcp")
    parser.add_argument("--log")
    parser.add_argument("--raw-log")
    parser.add_argument("--pace")
    parser.add_argument("--status")
    parser.add_argument("--script", nargs="*", default=[])
    parser.add_argument("spawn", nargs="*")
    args = parser.parse_args()
    caller = Caller(args)
    for step in args.script:
        kind, _, rest = step.partition(":")
        if kind == "expect":
            pattern, seconds = rest, 20.0
            tail = re.match(r"(.*):(\d+(?:\.\d+)?)$", rest, re.S)
            if tail:
                pattern, seconds = tail.group(1), float(tail.group(2))
            caller.expect(pattern, seconds)
        elif kind == "send":
            caller.send(unescape(rest))
        elif kind == "noise":
            caller.send(noise(int(rest)))
        elif kind == "sleep":
            deadline = time.time() + float(rest)
            while time.time() < deadline:
                caller.take(0.05)
        elif kind == "stall":
            caller.stall(float(rest))
        elif kind == "hangup":
            caller.hangup()
        elif kind == "wait-exit":
            caller.wait_exit(float(rest), args.status)
        else:
            sys.exit("line_caller: unknown step " + step)
    caller.finish()


if __name__ == "__main__":
    main()
