// The telnet line as the door reads a caller's socket: negotiation,
// subnegotiation, doubled FFh and CR NUL, then the hang-up. The door must
// take every byte and see the carrier go, never hang or crash.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "platform/line/caller_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
  fcntl(pair[1], F_SETFL, O_NONBLOCK);
  if (!platform::OpenTelnetLine(pair[0])) {
    close(pair[0]);
    close(pair[1]);
    return 0;
  }
  size_t sent = 0;
  char drain[4096];
  uint8_t buffer[512];
  for (int rounds = 0; rounds < 100000; ++rounds) {
    if (sent < size) {
      ssize_t put = write(pair[1], data + sent, size - sent);
      if (put > 0) sent += static_cast<size_t>(put);
      if (sent == size) shutdown(pair[1], SHUT_WR);
    } else if (size == 0 && rounds == 0) {
      shutdown(pair[1], SHUT_WR);
    }
    while (read(pair[1], drain, sizeof drain) > 0) {
    }
    platform::LineFlush();
    platform::LineRead(buffer, sizeof buffer);
    if (sent == size && !platform::LineCarrier() && !platform::LineByteWaiting()) break;
    fuzz::Require(rounds < 99999, "the line never saw the hang-up");
  }
  platform::CloseLine();
  close(pair[1]);
  return 0;
}
