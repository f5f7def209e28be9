// The rlogin line over a real TCP connection: the client's handshake in any
// split, the door's answer and window-size request, the window-size
// messages taken out of the caller's bytes, and handshakes refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/line/caller_line.h"
#include "platform/platform_reset.h"
#include "tests/support/tcp_pair.h"

namespace {

using namespace std::string_literals;

// Four strings, each ended by a zero: an empty one, the user on the client's side, the user on the
// server's side, and the terminal with its speed after a slash. The s suffix keeps the literal
// from ending at its first zero.
const std::string kHandshake = "\0guest\0[MOON]ada\0xterm/38400\0"s;

// What the door has taken from the line within a short time.
std::string Keys(size_t wanted) {
  std::string keys;
  // A read of nothing means only that nothing has come yet, so it is tried again after 2 ms, up to
  // 200 rounds. A read may bring more than was wanted; the surplus is returned too, so a
  // comparison by the caller shows unexpected bytes.
  for (int i = 0; i < 200 && keys.size() < wanted; ++i) {
    uint8_t buffer[64];
    int n = platform::LineRead(buffer, sizeof buffer);
    keys.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return keys;
}

// The bytes the client has received (ordinary data) within a short time.
std::string Received(int fd) {
  std::string bytes;
  struct pollfd ready {
    fd, POLLIN, 0
  };
  // Collecting ends once 30 ms pass without ordinary data. A byte sent as urgent is not part of
  // this stream and has to be fetched separately with MSG_OOB.
  while (poll(&ready, 1, 30) > 0 && (ready.revents & POLLIN)) {
    char buffer[256];
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

// The line is reached through free functions without a handle, so its state outlives a test;
// resetting on both sides keeps one test's line out of the next.
class RloginLine : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetPlatform(); }
  void TearDown() override { platform::ResetPlatform(); }
};

TEST_F(RloginLine, TheHandshakeInAnySplitNamesTheCaller) {
  struct {
    const char* label;
    std::vector<std::string> pieces;  // sent one after the other
    std::string keys;                 // what the door takes after the handshake
    std::string terminal;
    int32_t speed;
  } cases[] = {
      {"in one piece, keys after", {kHandshake, "hi"}, "hi", "xterm", 38400},
      {"keys in the same piece", {kHandshake + "hi"}, "hi", "xterm", 38400},
      {"a byte at a time",
       [] {
         std::vector<std::string> bytes;
         for (char ch : kHandshake) bytes.push_back(std::string(1, ch));
         bytes.push_back("hi");
         return bytes;
       }(),
       "hi", "xterm", 38400},
      {"no speed", {"\0guest\0[MOON]ada\0vt100\0"s, "x"}, "x", "vt100", 0},
      {"an empty terminal", {"\0\0[MOON]ada\0\0"s, "x"}, "x", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TcpPair tcp;
    ASSERT_GE(tcp.door, 0);
    // Opening the line waits for the whole handshake, so the pieces have to be sent from a second
    // thread while it runs. The pause after each piece lets the handshake arrive in several reads.
    std::thread client([&] {
      for (const std::string& piece : c.pieces) {
        tcp.Send(piece);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    bool opened = platform::OpenRloginLine(tcp.door);
    // The join comes before the ASSERT, because returning from the test with a thread still
    // joinable would end the whole program.
    client.join();
    ASSERT_TRUE(opened) << platform::LineFailure();
    EXPECT_EQ(platform::CurrentLineKind(), platform::LineKind::kRlogin);
    EXPECT_EQ(platform::CurrentRloginCaller().serverUser, "[MOON]ada");
    EXPECT_EQ(platform::CurrentRloginCaller().terminal, c.terminal);
    EXPECT_EQ(platform::CurrentRloginCaller().speed, c.speed);
    EXPECT_EQ(Keys(c.keys.size()), c.keys);
    // The answer, then the urgent window-size request.
    EXPECT_EQ(Received(tcp.client), "\0"s);
    char urgent = 0;
    EXPECT_EQ(recv(tcp.client, &urgent, 1, MSG_OOB), 1);
    // Where char is signed, 80h would compare as -128, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(urgent), 0x80);
    // The door's output goes as it is: no telnet escapes.
    platform::LineTransmitBytes("Q\xFF\r\n");
    platform::LineFlush();
    EXPECT_EQ(Received(tcp.client), "Q\xFF\r\n");
    platform::CloseLine();
  }
}

TEST_F(RloginLine, WindowSizeMessagesAreTakenOutOfTheKeys) {
  // Two FFh bytes and "ss" mark the message; four 16-bit numbers follow, high byte first: 0019h is
  // 25 rows, 0050h is 80 columns, and the two pixel sizes are zero. That makes 12 bytes to take
  // out.
  const std::string window = "\xFF\xFFss\x00\x19\x00\x50\x00\x00\x00\x00"s;  // 25 rows, 80 columns
  const std::string windowHead = window.substr(0, 3);
  // Bytes that only resemble a message must come back as keys, in order. With three FFh in a row
  // the first is a key and the message starts at the second, so a failed match may give up just
  // one byte before trying again. Rows and columns of 0 mean that no size was received.
  struct {
    const char* label;
    std::vector<std::string> pieces;
    std::string keys;
    int rows, columns;
  } cases[] = {
      {"between keys", {"a" + window + "b"}, "ab", 25, 80},
      {"split in the middle", {"a" + windowHead, window.substr(3) + "b"}, "ab", 25, 80},
      {"split after its first byte", {"a\xFF", window.substr(1) + "b"}, "ab", 25, 80},
      {"FFh typed alone",
       {"a\xFF"
        "b"},
       "a\xFF"
       "b",
       0,
       0},
      {"FFh FFh and something else", {"\xFF\xFFsx"}, "\xFF\xFFsx", 0, 0},
      {"FFh before a message",
       {"\xFF" + window + "c"},
       "\xFF"
       "c",
       25,
       80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TcpPair tcp;
    tcp.Send(kHandshake);
    ASSERT_TRUE(platform::OpenRloginLine(tcp.door)) << platform::LineFailure();
    std::string keys;
    for (const std::string& piece : c.pieces) {
      tcp.Send(piece);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // Reading before the next piece is sent makes the split fall between two reads of the line,
      // so the start of a message has to be remembered from one to the other.
      keys += Keys(1);
    }
    // The min keeps the unsigned subtraction from wrapping when more came than expected: with 3
    // bytes of 2 it asks for 0, and the comparison below then shows the surplus.
    keys += Keys(c.keys.size() - std::min(keys.size(), c.keys.size()));
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(platform::CurrentRloginCaller().rows, c.rows);
    EXPECT_EQ(platform::CurrentRloginCaller().columns, c.columns);
    platform::CloseLine();
  }
}

// A handshake that is cut short, not rlogin's, without a name or too long
// fails the open with the reason; the socket is closed.
TEST_F(RloginLine, ABadHandshakeIsRefusedWithItsReason) {
  // A short limit lets the "too slow" case fail quickly, and its expected message repeats the
  // number. Cases without a hang-up leave the client connected, so their failure must come from
  // the bytes or from this limit.
  platform::SetRloginHandshakeLimitMs(300);
  struct {
    const char* label;
    std::string bytes;
    bool hangUp;
    std::string failure;
  } cases[] = {
      {"cut short", "\0guest\0ad"s, true,
       "rlogin handshake: the client closed the connection during the handshake"},
      {"nothing at all", "", true, "rlogin handshake: the client closed the connection during the handshake"},
      {"not begun with zero", "GET / HTTP/1.0\r\n\r\n", false,
       "rlogin handshake: the client did not begin with a zero byte (not an rlogin client)"},
      {"64 KB", "\0"s + std::string(65536, 'a'), false,
       "rlogin handshake: a handshake string is longer than 256 bytes"},
      {"no user name", "\0guest\0\0xterm/38400\0"s, false, "rlogin handshake: no user name"},
      {"too slow", "\0guest\0"s, false, "rlogin handshake: no handshake within 300 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TcpPair tcp;
    tcp.Send(c.bytes);
    if (c.hangUp) tcp.CloseClient();
    int door = tcp.door;
    EXPECT_FALSE(platform::OpenRloginLine(door));
    EXPECT_EQ(platform::LineFailure(), c.failure);
    EXPECT_FALSE(platform::LineOpen());
    // F_GETFD fails on a number that is no longer open, so a refused open must have closed the
    // socket itself. Nothing may open another descriptor in between, as it could be given the same
    // number.
    EXPECT_EQ(fcntl(door, F_GETFD), -1) << "the door's end is closed";
  }
}

}  // namespace
