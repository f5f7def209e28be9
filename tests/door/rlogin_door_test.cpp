// The door's start on an rlogin line (/RLOGIN:<n>): no drop file, the
// caller from the handshake, the line as it is; a handshake that fails or
// leaves no name ends the call with a line in the sysop's log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/sysop_log.h"
#include "door/command_line.h"
#include "door/door_console.h"
#include "door/door_exit.h"
#include "door/door_start.h"
#include "door/drop_file.h"
#include "door/fossil_link.h"
#include "door/startup_log.h"
#include "platform/line/caller_line.h"
#include "tests/support/door_fixture.h"
#include "tests/support/tcp_pair.h"

namespace {

using namespace std::string_literals;

class RloginDoor : public DoorFixture {
 protected:
  void TearDown() override {
    platform::CloseLine();
    common::ResetSysopLog();
    DoorFixture::TearDown();
  }
  int Start(int fd, int16_t configuredMinutes) {
    std::vector<std::string> args = {"frothwit", "/RLOGIN:" + std::to_string(fd), "/CP437"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    StartDoorLog();
    DoorInitSession();
    DoorSession().TimeLeft = configuredMinutes;
    return DoorStart();
  }
};

TEST_F(RloginDoor, TheCallerComesFromTheHandshake) {
  struct {
    std::string handshake;
    int16_t configuredMinutes;
    std::string name;
    uint8_t ansi;
    int32_t speedShown;
    int16_t timeLeft;
  } cases[] = {
      {"\0bbs\0[MOON]ada lovelace\0xterm-256color/38400\0"s, 0, "[moon]ada Lovelace", 1, 38400, 60},
      {"\0bbs\0grace\0VT100/9600\0"s, 20, "Grace", 1, 9600, 20},
      {"\0bbs\0grace\0dumb/2400\0"s, 0, "Grace", 0, 2400, 60},
      {"\0bbs\0grace\0\0"s, 0, "Grace", 1, 38400, 60},  // no terminal named: ANSI, no speed
      {"\0bbs\0"s + std::string(40, 'q') + "\0ansi\0"s, 0, "Q" + std::string(32, 'q'), 1, 38400, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();
    platform::CloseLine();
    TcpPair tcp;
    ASSERT_TRUE(tcp.Send(c.handshake));
    ASSERT_EQ(Start(tcp.door, c.configuredMinutes), kDoorContinue) << platform::LineFailure();
    EXPECT_EQ(platform::CurrentLineKind(), platform::LineKind::kRlogin);
    EXPECT_EQ(DoorSession().UserName, c.name);
    EXPECT_EQ(DoorSession().Graphics, c.ansi);
    EXPECT_EQ(DoorSession().BaudRate, c.speedShown);
    EXPECT_EQ(DoorSession().TimeLeft, c.timeLeft);
    EXPECT_FALSE(DoorSession().LocalMode);
    EXPECT_EQ(FossilPaceBudget(), 0) << "an rlogin line has no modem to keep pace with";
  }
}

// The client's window size: FFh FFh "ss", rows, columns and the pixel
// sizes, each 16 bits high byte first.
std::string WindowSize(int rows, int columns) {
  std::string message = "\xFF\xFFss"s;
  for (int value : {rows, columns, 0, 0}) {
    message.push_back(static_cast<char>(value >> 8));
    message.push_back(static_cast<char>(value & 0xFF));
  }
  return message;
}

// The rows the client reports, with the handshake and on each resize, are
// the page length of display files, as a drop file's screen lines are.
TEST_F(RloginDoor, TheWindowsRowsAreThePageLength) {
  TcpPair tcp;
  ASSERT_TRUE(tcp.Send("\0bbs\0grace\0xterm/38400\0"s + WindowSize(40, 132)));
  ASSERT_EQ(Start(tcp.door, 0), kDoorContinue) << platform::LineFailure();
  struct {
    std::string sent;  // after the handshake
    uint8_t pageLength;
  } steps[] = {
      {"", 40},
      {WindowSize(25, 80), 25},
      {"x" + WindowSize(60, 80) + "y", 60},  // among keys, which stay the caller's
      {WindowSize(0, 0), 24},                // no size: the door's own page
      {WindowSize(300, 80), 44},             // the low byte, as a drop file's
  };
  std::string keys;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.pageLength);
    if (!step.sent.empty()) {
      ASSERT_TRUE(tcp.Send(step.sent));
    }
    // The door reads the caller's keys and waits as it does at a prompt,
    // until the page length changes (the bytes cross a real socket: two
    // seconds at most).
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (DoorSession().PageLength != step.pageLength && std::chrono::steady_clock::now() < giveUp) {
      uint8_t key = 1;
      FossilReadChar(key);
      if (key > 1) {
        keys.push_back(static_cast<char>(key));
      } else {
        DoorIdle();
      }
    }
    EXPECT_EQ(DoorSession().PageLength, step.pageLength);
  }
  EXPECT_EQ(keys, "xy");
}

TEST_F(RloginDoor, AFailedHandshakeEndsTheCallWithALogLine) {
  unsetenv("FROTHWIT_LOG");
  platform::SetRloginHandshakeLimitMs(200);
  struct {
    std::string handshake;
    bool hangUp;
    std::string logged;
  } cases[] = {
      {"\0bbs\0ad"s, true,
       "the caller's line cannot be opened: rlogin handshake: the client closed the connection during the "
       "handshake"},
      {"\0"s + std::string(65536, 'x'), false,
       "the caller's line cannot be opened: rlogin handshake: a handshake string is longer than 256 bytes"},
      {"\0bbs\0\x01\x02\0ansi\0"s, false,
       "the rlogin client's user name is blank (\"\x01\x02\" without its control characters): the call is "
       "ended"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    NewScene();
    std::filesystem::remove("FROTHWIT.LOG");
    TcpPair tcp;
    tcp.Send(c.handshake);
    if (c.hangUp) tcp.CloseClient();
    EXPECT_EQ(Start(tcp.door, 0), kExitCarrierLost);
    std::string log = ReadFile("FROTHWIT.LOG");
    ASSERT_GT(log.size(), 20u);
    EXPECT_EQ(log.substr(20), "frothwit: " + c.logged + "\n");
    EXPECT_FALSE(platform::LineOpen());
  }
}

}  // namespace
