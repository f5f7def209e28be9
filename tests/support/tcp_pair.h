// A TCP connection on the loopback interface: the caller's end (`client`)
// and the end a door inherits (`door`), as a BBS's listener hands it over.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

struct TcpPair {
  int client = -1;
  int door = -1;

  TcpPair() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener, 1) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      client = socket(AF_INET, SOCK_STREAM, 0);
      if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        door = accept(listener, nullptr, nullptr);
      }
    }
    close(listener);
  }
  TcpPair(const TcpPair&) = delete;
  TcpPair& operator=(const TcpPair&) = delete;
  // The door's end is the caller's line's to close (CloseLine, or a
  // failed open).
  ~TcpPair() { CloseClient(); }

  // Everything in one go from the caller's side (blocking).
  bool Send(std::string_view bytes) const {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  void CloseClient() {
    if (client >= 0) close(client);
    client = -1;
  }
};
