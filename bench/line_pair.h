// The two kinds of line a bench puts between the door (or the plain tool
// beside it) and its caller: a loopback TCP socket and a raw pty.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

namespace bench {

// A connected TCP pair on 127.0.0.1: {the door's end, the caller's end}.
// The caller's end sends each key at once (TCP_NODELAY), as a telnet
// client does.
inline std::pair<int, int> LoopbackPair() {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int door = accept(listener, nullptr, nullptr);
  close(listener);
  int one = 1;
  setsockopt(caller, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return {door, caller};
}

// A pty in raw mode: {the slave (the door's or cat's end), the master}.
inline std::pair<int, int> RawPty() {
  int master = -1, slave = -1;
  openpty(&master, &slave, nullptr, nullptr, nullptr);
  struct termios mode {};
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  return {slave, master};
}

}  // namespace bench
