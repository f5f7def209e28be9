// rlogin (RFC 1282) on an inherited socket: a board that hosts doors for
// others takes callers this way. The client opens with a zero byte and
// three zero-ended strings (its user, the server's user, "terminal/speed");
// the door answers with a zero byte and asks for the window size with the
// urgent byte 80h. After that the line carries the caller's bytes as they
// are, but for the window-size message (FFh FFh "ss", then rows, columns,
// and pixel sizes as 16-bit numbers, high byte first), which is taken out.
//
// A handshake cut short, not begun with the zero byte, with a string over
// kMostStringBytes, or not complete within the time allowed fails the open
// with its reason; nothing of it reaches the door as keys.
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/line/caller_line.h"
#include "platform/line/caller_line_internal.h"
#include "platform/terminal/terminal.h"

namespace platform {

namespace {

// Longer than any user name or terminal type a client sends.
constexpr size_t kMostStringBytes = 256;
constexpr int64_t kDefaultHandshakeMs = 30000;
constexpr unsigned char kWindowRequest = 0x80;  // TIOCPKT_WINDOW, sent as urgent data
constexpr size_t kWindowMessageBytes = 12;

struct RloginState {
  RloginCaller caller;
  std::string held;  // the start of a possible window-size message, not yet delivered
  int64_t handshakeMs = kDefaultHandshakeMs;
};
RloginState g_rlogin;

int64_t NowMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int Number16(std::string_view bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]);
}

// Pre: `held` is empty or a prefix of a window-size message.
void Feed(const char* data, size_t size);

void Deliver(std::string_view bytes) {
  if (!bytes.empty()) line_detail::DeliverReceived(bytes.data(), bytes.size());
}

// Takes the window-size messages out of the caller's bytes: FFh FFh s s
// and eight bytes. A run that begins so and then differs is the caller's.
void Feed(const char* data, size_t size) {
  static const char kMagic[] = {'\xFF', '\xFF', 's', 's'};
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    std::string& held = g_rlogin.held;
    if (held.empty()) {
      if (data[i] != kMagic[0]) continue;
      Deliver(std::string_view(data + start, i - start));
      held.push_back(data[i]);
      start = i + 1;
      continue;
    }
    held.push_back(data[i]);
    start = i + 1;
    if (held.size() <= sizeof kMagic && held.back() != kMagic[held.size() - 1]) {
      // Not a window message: its first byte is the caller's; the rest is
      // looked at again.
      std::string rest = held.substr(1);
      Deliver(std::string_view(held.data(), 1));
      held.clear();
      Feed(rest.data(), rest.size());
      continue;
    }
    if (held.size() == kWindowMessageBytes) {
      g_rlogin.caller.rows = Number16(held, 4);
      g_rlogin.caller.columns = Number16(held, 6);
      held.clear();
    }
  }
  Deliver(std::string_view(data + start, size - start));
}

void ReceiveRlogin(const char* data, size_t size) { Feed(data, size); }

// The client's four pieces from the front of `bytes`; the length of the
// handshake when it is complete, 0 when more is needed, or -1 with the
// reason for one that can never be.
int64_t ParseHandshake(std::string_view bytes, std::string& why) {
  if (bytes.empty()) return 0;
  if (bytes[0] != '\0') {
    why = "the client did not begin with a zero byte (not an rlogin client)";
    return -1;
  }
  std::string pieces[3];
  size_t at = 1;
  for (std::string& piece : pieces) {
    size_t end = bytes.find('\0', at);
    size_t length = (end == std::string_view::npos ? bytes.size() : end) - at;
    if (length > kMostStringBytes) {
      why = "a handshake string is longer than " + std::to_string(kMostStringBytes) + " bytes";
      return -1;
    }
    if (end == std::string_view::npos) return 0;
    piece.assign(bytes.substr(at, length));
    at = end + 1;
  }
  RloginCaller& caller = g_rlogin.caller;
  caller.clientUser = pieces[0];
  caller.serverUser = pieces[1];
  std::string& terminal = pieces[2];
  size_t slash = terminal.find('/');
  caller.terminal = terminal.substr(0, slash);
  caller.speed = 0;
  if (slash != std::string::npos) {
    for (char ch : terminal.substr(slash + 1)) {
      if (ch < '0' || ch > '9' || caller.speed > 100000000) break;
      caller.speed = caller.speed * 10 + (ch - '0');
    }
  }
  return static_cast<int64_t>(at);
}

// Reads the handshake (waiting in poll, never spinning), answers it and
// asks for the window size; the bytes after it are the caller's.
bool StartRlogin() {
  line_detail::LineState& line = line_detail::Line();
  g_rlogin.caller = RloginCaller();
  g_rlogin.held.clear();
  std::string bytes;
  int64_t giveUpAt = NowMs() + g_rlogin.handshakeMs;
  std::string why;
  int64_t length = 0;
  while (length == 0) {
    char buffer[512];
    ssize_t n = recv(line.inFd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      length = ParseHandshake(bytes, why);
      continue;
    }
    if (n == 0) {
      why = "the client closed the connection during the handshake";
      length = -1;
      break;
    }
    if (errno == EINTR && TerminationSignal() == 0) continue;
    if (TerminationSignal() != 0) {
      why = "the door was told to end during the handshake";
      length = -1;
      break;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      why = std::string("reading the handshake: ") + std::strerror(errno);
      length = -1;
      break;
    }
    int64_t left = giveUpAt - NowMs();
    if (left <= 0) {
      int64_t limit = g_rlogin.handshakeMs;
      why = "no handshake within " +
            (limit % 1000 == 0 ? std::to_string(limit / 1000) + " seconds" : std::to_string(limit) + " ms");
      length = -1;
      break;
    }
    struct pollfd ready {
      line.inFd, POLLIN, 0
    };
    if (poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      why = std::string("waiting for the handshake: ") + std::strerror(errno);
      length = -1;
      break;
    }
  }
  if (length < 0) {
    line_detail::FailLine("rlogin handshake: " + why);
    return false;
  }
  if (g_rlogin.caller.serverUser.empty()) {
    line_detail::FailLine("rlogin handshake: no user name");
    return false;
  }
  line_detail::BeginOutput();
  line_detail::AppendWire(std::string_view("\0", 1));
  line_detail::EndOutput();
  LineFlush();
  if (line.lost) return false;
  static const char kRequest = static_cast<char>(kWindowRequest);
  send(line.outFd, &kRequest, 1, MSG_OOB | MSG_NOSIGNAL | MSG_DONTWAIT);
  if (static_cast<size_t>(length) < bytes.size()) {
    Feed(bytes.data() + length, bytes.size() - static_cast<size_t>(length));
  }
  return true;
}

void StopRlogin() { g_rlogin.held.clear(); }

}  // namespace

namespace line_detail {
const LineDriver kRloginDriver = {LineKind::kRlogin, "rlogin",   true,       StartRlogin,
                                  ReceiveRlogin,     PassOutput, StopRlogin, nullptr};
}  // namespace line_detail

bool OpenRloginLine(int fd) { return line_detail::OpenInheritedSocket(fd, line_detail::kRloginDriver); }

const RloginCaller& CurrentRloginCaller() { return g_rlogin.caller; }

void SetRloginHandshakeLimitMs(int64_t ms) { g_rlogin.handshakeMs = ms > 0 ? ms : kDefaultHandshakeMs; }

}  // namespace platform
