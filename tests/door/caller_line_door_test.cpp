// The door over a real caller's line: DOOR32.SYS, the line switches, the
// serial link's operations on a socket pair, pacing and carrier loss.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/sysop_log.h"
#include "door/command_line.h"
#include "door/display_file.h"
#include "door/door_exit.h"
#include "door/door_start.h"
#include "door/drop_file.h"
#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "platform/line/caller_line.h"
#include "platform/process/wait.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "tests/support/door_fixture.h"
#include "tests/support/telnet_client.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> Door32Lines(int commType = 2, int handle = 5) {
  return {std::to_string(commType),
          std::to_string(handle),
          "38400",
          "Mystic 1.12",
          "17",
          "JOHN Q PUBLIC",
          "quizzer",
          "30",
          "45",
          "1",
          "2"};
}

// The line end follows the last line too, so a caller can append a twelfth line to the text, and
// no lines at all give an empty text.
std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// What the far end has received within a short time.
std::string Received(int fd, int settleMs = 30) { return test_support::ReadUntilQuiet(fd, settleMs); }

// The telnet offer the line sends when it opens.
const std::string kTelnetOffer = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00"s;

// Starts the door as the program would, from a command line and a drop file, with a socket pair
// between door and caller. A descriptor of -1 in pair_ means not opened, or already closed by
// someone else; whoever closes an end must set it so.
class CallerLineDoor : public DoorFixture {
 protected:
  // The line is closed before the pair's own descriptors. Ends marked -1 are skipped, because a
  // number closed earlier may since have been given to another file.
  void TearDown() override {
    platform::CloseLine();
    for (int fd : pair_)
      if (fd >= 0) close(fd);
    DoorFixture::TearDown();
  }
  // Runs the start sequence in the order the door needs: switches parsed, session reset, session
  // adjusted, door started. Returns DoorStart's result, kDoorContinue when the caller is on the
  // line. A test that must change the session between reset and start cannot use this.
  int Start(std::vector<std::string> args) {
    args.insert(args.begin(), "frothwit");
    args.push_back("/CP437");  // these callers' terminals are not asked their character set
    // The pointers lead into args' own strings, so they are taken only after the last insertion;
    // growing the vector later could move the strings. They are valid until this method returns.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    DoorInitSession();
    // With no configured minutes the drop file's own figure stands; a configured 30 would cap its
    // 45.
    DoorSession().TimeLeft = 0;
    return DoorStart();
  }
  // A connected socket pair: the door's end and the caller's.
  int DoorEnd() {
    // The pair is made on first use and kept, so several calls in one test name the same socket.
    // Caller() gives -1 until this has run.
    if (pair_[0] < 0) {
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
    }
    return pair_[0];
  }
  int Caller() const { return pair_[1]; }
  // The test holds the only copy of this end, so closing it is what the door sees as the caller
  // gone.
  void CallerHangsUp() {
    close(pair_[1]);
    pair_[1] = -1;
  }
  void WriteDoor32(int commType, int handle) { WriteFile("DOOR32.SYS", Join(Door32Lines(commType, handle))); }

  int pair_[2] = {-1, -1};
};

// What one drop file must give. The defaults serve the rejected files, for which only the result
// is compared, and configuredMinutes is the session's TimeLeft before the file is read, 0 for no
// cap.
struct Door32Case {
  const char* label;
  std::string content;
  int16_t configuredMinutes;
  int expectedResult;
  bool localMode = false;
  int32_t baud = 0;
  std::string userName = "";
  uint8_t graphics = 0;
  int16_t timeLeft = 0;
  CallerLine line = CallerLine::kSerialPort;
};

// Each case changes one thing in a valid file, or its configured minutes, so a failure points at
// one rule.
std::vector<Door32Case> Door32Cases() {
  // The line number counts from 1, as in the drop file: with(9, "lots") replaces lines[8], the
  // minutes.
  auto with = [](int line, std::string value) {
    std::vector<std::string> lines = Door32Lines();
    lines[line - 1] = std::move(value);
    return Join(lines);
  };
  // Keeps the first lines only: cut(10) loses just the node, which may be absent, while cut(9)
  // loses the emulation too and is refused.
  auto cut = [](size_t count) {
    std::vector<std::string> lines = Door32Lines();
    lines.resize(count);
    return Join(lines);
  };
  std::vector<Door32Case> cases;
  // The handle "quizzer" is expected back with its first letter raised; the all-capitals real name
  // in the later cases becomes "John Q Public".
  cases.push_back(
      {"telnet", Join(Door32Lines()), 0, kDoorContinue, false, 38400, "Quizzer", 1, 45, CallerLine::kSocket});
  cases.push_back({"serial handle", with(1, "1"), 0, kDoorContinue, false, 38400, "Quizzer", 1, 45,
                   CallerLine::kSerialHandle});
  cases.push_back({"local", with(1, "0"), 0, kDoorContinue, true, 38400, "Quizzer", 1, 45});
  cases.push_back({"empty handle takes the real name", with(7, ""), 0, kDoorContinue, false, 38400,
                   "John Q Public", 1, 45, CallerLine::kSocket});
  cases.push_back({"blank handle takes the real name", with(7, "   "), 0, kDoorContinue, false, 38400,
                   "John Q Public", 1, 45, CallerLine::kSocket});
  // Forty letters in, 33 out: the raised Q and 32 more.
  cases.push_back({"long handle keeps 33", with(7, std::string(40, 'q')), 0, kDoorContinue, false, 38400,
                   "Q" + std::string(32, 'q'), 1, 45, CallerLine::kSocket});
  cases.push_back({"emulation 0 is plain", with(10, "0"), 0, kDoorContinue, false, 38400, "Quizzer", 0, 45,
                   CallerLine::kSocket});
  cases.push_back({"emulation 2 is ANSI", with(10, "2"), 0, kDoorContinue, false, 38400, "Quizzer", 1, 45,
                   CallerLine::kSocket});
  // A rate of 0 says nothing about the line's speed, so the session gets 38400 and not a rate that
  // pacing would have to divide by.
  cases.push_back({"baud 0 of a telnet BBS", with(3, "0"), 0, kDoorContinue, false, 38400, "Quizzer", 1, 45,
                   CallerLine::kSocket});
  cases.push_back({"a real baud is kept", with(3, "2400"), 0, kDoorContinue, false, 2400, "Quizzer", 1, 45,
                   CallerLine::kSocket});
  // The smaller figure wins: 30 configured against 45 in the file leaves 30.
  cases.push_back({"configured 30 caps 45", Join(Door32Lines()), 30, kDoorContinue, false, 38400, "Quizzer",
                   1, 30, CallerLine::kSocket});
  cases.push_back(
      {"no node line", cut(10), 0, kDoorContinue, false, 38400, "Quizzer", 1, 45, CallerLine::kSocket});
  cases.push_back({"an extra line", Join(Door32Lines()) + "extra\r\n", 0, kDoorContinue, false, 38400,
                   "Quizzer", 1, 45, CallerLine::kSocket});
  cases.push_back({"LF line ends", Join(Door32Lines(), "\n"), 0, kDoorContinue, false, 38400, "Quizzer", 1,
                   45, CallerLine::kSocket});
  // From here on the files are refused: a line that must be a number is not, has no meaning, or is
  // missing.
  cases.push_back({"comm type 3", with(1, "3"), 0, kExitStartupError});
  cases.push_back({"comm type not a number", with(1, "telnet"), 0, kExitStartupError});
  cases.push_back({"minutes not a number", with(9, "lots"), 0, kExitStartupError});
  cases.push_back({"emulation missing", cut(9), 0, kExitStartupError});
  cases.push_back({"empty file", "", 0, kExitStartupError});
  return cases;
}

TEST_F(CallerLineDoor, ReadsDoor32Sys) {
  // The file is known by its name in capitals or small letters, and the messages repeat the name
  // as given.
  for (const char* name : {"DOOR32.SYS", "door32.sys"}) {
    for (const Door32Case& c : Door32Cases()) {
      SCOPED_TRACE(std::string(name) + ": " + c.label);
      // An empty command line leaves no line switch in force; one would win over the line the file
      // names and spoil the check of FossilChosenLine.
      ParseCommandLine(0, nullptr);
      DoorInitSession();
      DoorSession().TimeLeft = c.configuredMinutes;
      WriteFile(name, c.content);
      // Cleared so that a refused file can be compared with its whole console output, not just a
      // part of it.
      console.clear();
      int result = LoadDropFile(name);
      EXPECT_EQ(result, c.expectedResult);
      if (result != kDoorContinue) {
        EXPECT_EQ(console, " \026 Reading door drop file "s + name + ".\r\nError reading " + name + ".\r\n");
        continue;
      }
      EXPECT_EQ(DoorSession().LocalMode, c.localMode);
      // A socket or a serial handle has no COM number of its own, so the session counts either as
      // port 1; 0 is a local session.
      EXPECT_EQ(DoorSession().ComPort, c.localMode ? 0 : 1);
      EXPECT_EQ(DoorSession().BaudRate, c.baud);
      EXPECT_EQ(DoorSession().UserName, c.userName);
      EXPECT_EQ(DoorSession().Graphics, c.graphics);
      EXPECT_EQ(DoorSession().TimeLeft, c.timeLeft);
      EXPECT_EQ(DoorSession().PageLength, 24);
      // A local session has no caller's line to compare.
      if (!c.localMode) {
        EXPECT_EQ(FossilChosenLine(), c.line);
      }
      std::remove(name);
    }
  }
}

// Only the low 16 bits of the rate are looked up: 65536 + 300 is found as 300, and -1 becomes
// 65535, which is not in the table. Rates not in the table, 4800 and 38400 among them, get the
// setting for 2400.
TEST(FossilLineSetting, FollowsTheTableFromTheLow16Bits) {
  struct {
    int32_t rate;
    uint8_t setting;
    int32_t speed;
  } cases[] = {{300, 0x43, 300},         {1200, 0x83, 1200},  {2400, 0xA3, 2400},  {9600, 0xE3, 9600},
               {4800, 0xA3, 2400},       {19200, 0xA3, 2400}, {38400, 0xA3, 2400}, {0, 0xA3, 2400},
               {65536 + 300, 0x43, 300}, {-1, 0xA3, 2400}};
  for (const auto& c : cases) {
    EXPECT_EQ(FossilLineSetting(c.rate), c.setting) << c.rate;
    // The speed is derived from the setting, so an unlisted rate reads back as 2400 and not as
    // what was asked for.
    EXPECT_EQ(FossilSettingSpeed(FossilLineSetting(c.rate)), c.speed) << c.rate;
  }
}

// A switch may begin with a slash or a dash, be in capitals or small letters, and stand before or
// after the drop file's name.
TEST_F(CallerLineDoor, SwitchesNameTheLineAndWinOverTheDropFile) {
  struct {
    std::vector<const char*> args;
    CallerLine line;
    bool bySwitch;
  } cases[] = {
      {{"DOOR.SYS"}, CallerLine::kSerialPort, false},
      {{"DOOR.SYS", "/STDIO"}, CallerLine::kStdio, true},
      {{"DOOR.SYS", "-stdio"}, CallerLine::kStdio, true},
      {{"DOOR.SYS", "/SOCKET:7"}, CallerLine::kSocket, true},
      {{"/socket:7", "DOOR32.SYS"}, CallerLine::kSocket, true},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("frothwit")};
    for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // Switches do not count as plain parameters: for "/socket:7 DOOR32.SYS" the first plain one is
    // the file name.
    EXPECT_EQ(PlainParam(1), c.args[0][0] == '/' ? c.args[1] : c.args[0]);
    DoorInitSession();
    EXPECT_EQ(FossilChosenLine(), c.line);
    EXPECT_EQ(FossilLineSwitchGiven(), c.bySwitch);
    FossilChooseLine(CallerLine::kSerialHandle, 3);  // what a DOOR32.SYS would say
    // After a switch the later choice is ignored; without one it replaces the default serial port.
    EXPECT_EQ(FossilChosenLine(), c.bySwitch ? c.line : CallerLine::kSerialHandle);
  }
}

TEST_F(CallerLineDoor, StdioLeavesNothingOfTheSysopsSideOnTheLine) {
  struct {
    std::vector<const char*> args;
    bool silenced;
  } cases[] = {
      {{"DOOR.SYS", "/STDIO"}, true},
      {{"/L", "/STDIO"}, false},  // a local login needs the sysop's keyboard and screen
      {{"DOOR.SYS", "/SOCKET:4"}, false},
  };
  for (const auto& c : cases) {
    // Console and keyboard are put back in use before each case, or the silence left by the /STDIO
    // case would carry over into the cases that must not be silenced.
    platform::SetConsoleSink(platform::ConsoleSink::kStream);
    platform::SetKeyboardDescriptor(0);
    std::vector<char*> argv = {const_cast<char*>("frothwit")};
    for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    DoorInitSession();
    // Silenced means both at once: the console writes nowhere and no descriptor is read for the
    // sysop's keys.
    EXPECT_EQ(platform::CurrentConsoleSink() == platform::ConsoleSink::kNowhere, c.silenced) << c.args[1];
    EXPECT_EQ(platform::KeyboardDescriptor() == -1, c.silenced) << c.args[1];
  }
  // Ends with neither keyboard nor screen in use, whatever the last case chose.
  platform::SetKeyboardDescriptor(-1);
  platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
}

// One call from start to end over a telnet socket: negotiation, output, keys, and the closing of
// the line.
TEST_F(CallerLineDoor, ASocketFromDoor32ServesTheCaller) {
  WriteDoor32(2, DoorEnd());
  ASSERT_EQ(Start({"DOOR32.SYS"}), kDoorContinue);
  EXPECT_TRUE(
      InOrder({" \026 Reading door drop file DOOR32.SYS.\r\n",
               " \026 Initializing fossil routines for COM1:\r\n", " \026 Fossil driver initialized.\r\n"}));
  EXPECT_EQ(platform::CurrentLineKind(), platform::LineKind::kTelnet);
  EXPECT_EQ(Received(Caller()), kTelnetOffer);

  DoorWrite("Hello \xFF caller");
  DoorIdle();  // a wait sends what is queued
  // FF introduces a telnet command, so as data it must go out doubled; the local console below
  // shows it once.
  EXPECT_EQ(Received(Caller()), "Hello \xFF\xFF caller");
  EXPECT_TRUE(InOrder({"Hello \xFF caller"})) << "mirrored on the local console";

  // Three bytes are sent but two keys expected, as CR LF is a single Enter.
  ASSERT_EQ(write(Caller(), "b\r\n", 3), 3);
  std::string keys;
  // The bytes may take a moment to arrive, so the line is polled up to 50 times, 2 ms apart, until
  // both keys are in.
  for (int i = 0; i < 50 && keys.size() < 2; ++i) {
    // 1 is a marker that no key here uses; only a value above it is taken as a key.
    uint8_t key = 1;
    // Set above zero before each read, to show that a key from the caller restarts the idle count.
    DoorSession().IdleMinutes = 2;
    FossilReadChar(key);
    if (key > 1) {
      keys.push_back(static_cast<char>(key));
      EXPECT_EQ(DoorSession().IdleMinutes, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(keys, "b\r");
  EXPECT_FALSE(DoorSession().EndRequest);

  FossilDeinit(DoorSession().ComPort);
  EXPECT_TRUE(InOrder({" \026 Fossil de-initialized.\r\n"}));
  EXPECT_FALSE(platform::LineOpen());
  // fcntl fails on a descriptor that is not open. The number must still be in pair_ here; only
  // afterwards is it marked -1, so that TearDown leaves it alone.
  EXPECT_EQ(fcntl(pair_[0], F_GETFD), -1) << "the door's copy of the socket is closed";
  pair_[0] = -1;
}

// A socket the BBS passes the caller's bytes on through: nothing but the
// door's own text reaches the caller, and FFh goes both ways as it is.
TEST_F(CallerLineDoor, AProxiedSocketCarriesTheCallersBytesAsTheyAre) {
  struct {
    const char* label;
    const char* bbsId;
    std::vector<std::string> switches;
  } cases[] = {
      {"Synchronet's DOOR32.SYS", "Synchronet 3.22a-Linux", {}},
      {"/RAW with the drop file's socket", "Mystic 1.12", {"/RAW"}},
      {"/SOCKET and /RAW", "Mystic 1.12", {"/SOCKET:@", "/RAW"}},
  };
  for (const auto& c : cases) {
    NewScene();
    platform::CloseLine();
    int door = DoorEnd();
    std::vector<std::string> lines = Door32Lines(2, door);
    lines[3] = c.bbsId;
    WriteFile("DOOR32.SYS", Join(lines));
    std::vector<std::string> args = {"DOOR32.SYS"};
    for (std::string arg : c.switches) {
      if (arg == "/SOCKET:@") arg = "/SOCKET:" + std::to_string(door);
      args.push_back(arg);
    }
    ASSERT_EQ(Start(args), kDoorContinue) << c.label;
    EXPECT_EQ(platform::CurrentLineKind(), platform::LineKind::kRawSocket) << c.label;
    DoorWrite("Hi \xFF\r\n");
    DoorIdle();
    EXPECT_EQ(Received(Caller()), "Hi \xFF\r\n") << c.label << ": no negotiation, FFh not doubled";
    ASSERT_EQ(write(Caller(),
                    "\xFF"
                    "a",
                    2),
              2);
    std::string keys;
    for (int i = 0; i < 50 && keys.size() < 2; ++i) {
      uint8_t key = 1;
      FossilReadChar(key);
      if (key > 1) keys.push_back(static_cast<char>(key));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(keys,
              "\xFF"
              "a")
        << c.label;
    FossilDeinit(DoorSession().ComPort);
    pair_[0] = -1;
    close(pair_[1]);
    pair_[1] = -1;
  }
}

// Descriptor 999 is not an open socket, and the two switches give no usable number. A bad switch
// is an error of its own: the door does not fall back on the drop file.
TEST_F(CallerLineDoor, AnUnusableLineIsTheFossilError) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"DOOR32.SYS"}, std::vector<std::string>{"DOOR32.SYS", "/SOCKET:x"},
        std::vector<std::string>{"DOOR32.SYS", "/SOCKET:"}}) {
    // Each pass starts afresh, so the messages found are its own.
    NewScene();
    WriteDoor32(2, 999);
    EXPECT_EQ(Start(args), 1);
    EXPECT_TRUE(InOrder(
        {" \026 Initializing fossil routines for COM1:\r\n", " \026 Error initializing comport #1.\r\n"}))
        << Printable(console);
  }
}

// Start() is not used here, because FossilEnabled must be cleared after DoorInitSession and before
// DoorStart, and Start() runs both.
TEST_F(CallerLineDoor, WithTheDriverLeftAloneTheLineServesSilently) {
  WriteDoor32(2, DoorEnd());
  ParseCommandLine(0, nullptr);
  char arg0[] = "frothwit", arg1[] = "DOOR32.SYS", arg2[] = "/CP437";
  char* argv[] = {arg0, arg1, arg2};
  ParseCommandLine(3, argv);
  DoorInitSession();
  DoorSession().FossilEnabled = false;
  ASSERT_EQ(DoorStart(), kDoorContinue);
  // The whole console is compared: the line is opened, but no "initialized" message follows.
  EXPECT_EQ(console,
            " \026 Reading door drop file DOOR32.SYS.\r\n"
            " \026 Initializing fossil routines for COM1:\r\n");
  DoorWrite("hi");
  // No wait comes before this, so closing the line must itself send the queued "hi".
  FossilDeinit(DoorSession().ComPort);
  EXPECT_EQ(Received(Caller()), kTelnetOffer + "hi");
  EXPECT_EQ(console.find("de-initialized"), std::string::npos);
  pair_[0] = -1;
}

// The caller is gone before the prompt begins and Enter never comes. Without the carrier check
// inside the input loop this would wait on, so the time limit is part of the test.
TEST_F(CallerLineDoor, ADroppedSocketEndsTheSessionAtThePrompt) {
  WriteDoor32(2, DoorEnd());
  ASSERT_EQ(Start({"DOOR32.SYS"}), kDoorContinue);
  CallerHangsUp();
  std::string line;
  auto started = std::chrono::steady_clock::now();
  CONTROL_INPUT(line, 1);  // waits for Enter; the hang-up ends it
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_FALSE(CarrierDetected());
}

// What the far end has received by now (the door's writes to a socket
// pair are there as soon as they return).
std::string Drain(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) got.append(buffer, static_cast<size_t>(n));
  return got;
}

// A telnet line is paced only with /PACE. Paced at 2400 bps, each 10 ms
// slice of the clock carries 2 or 3 characters (241 a second, spread), no
// clock second more than 241, and 1000 characters take their time on a
// 2400 bps link (10 bits each) within 3%, with no pause in between.
TEST_F(CallerLineDoor, PacingSpreadsEachSecondOverSlices) {
  for (bool pace : {false, true}) {
    SCOPED_TRACE(pace ? "/PACE" : "no /PACE");
    NewScene();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::vector<std::string> lines = Door32Lines(2, pair[0]);
    lines[2] = "2400";
    WriteFile("DOOR32.SYS", Join(lines));
    std::vector<std::string> args = {"DOOR32.SYS"};
    if (pace) args.push_back("/PACE");
    ASSERT_EQ(Start(args), kDoorContinue);
    EXPECT_EQ(DoorSession().BaudRate, 2400) << "the status bar's figure either way";
    Received(pair[1]);  // the telnet offer

    struct Arrival {
      int64_t ms;
      size_t count;
    };
    static std::vector<Arrival> arrivals;
    static int caller;
    arrivals.clear();
    caller = pair[1];
    // Each wait sends what its slice allows; it has arrived by the next.
    DoorSetIdleObserver([] { arrivals.push_back({platform::ClockMillis(), Drain(caller).size()}); });
    std::string text;
    for (int i = 0; i < 1000; ++i) text.push_back(static_cast<char>('a' + i % 26));
    int64_t startMs = platform::ClockMillis();
    for (size_t at = 0; at < text.size(); at += 200) DoorWrite(text.substr(at, 200));
    DoorSetIdleObserver(nullptr);
    int64_t endMs = platform::ClockMillis();
    DoorIdle();  // the last slice's characters
    size_t last = Drain(pair[1]).size();

    if (!pace) {
      EXPECT_EQ(endMs, startMs) << "no waiting";
      EXPECT_TRUE(arrivals.empty());
      EXPECT_EQ(last, 1000u);
    } else {
      std::map<int64_t, size_t> perSecond;
      size_t total = last;
      int64_t previous = startMs, longestGap = 0;
      // Sample i holds what the wait that began at sample i-1 sent.
      for (size_t i = 1; i < arrivals.size(); ++i) {
        EXPECT_GE(arrivals[i].count, 2u) << "slice at " << arrivals[i - 1].ms - startMs << " ms";
        EXPECT_LE(arrivals[i].count, 3u) << "slice at " << arrivals[i - 1].ms - startMs << " ms";
        perSecond[arrivals[i - 1].ms / 1000] += arrivals[i].count;
        longestGap = std::max(longestGap, arrivals[i].ms - previous);
        previous = arrivals[i].ms;
        total += arrivals[i].count;
      }
      EXPECT_EQ(total, 1000u);
      for (const auto& [second, count] : perSecond) EXPECT_LE(count, 241u) << "second " << second;
      EXPECT_LE(longestGap, 50);
      double linkMs = 1000 * 10 * 1000.0 / 2400;
      EXPECT_NEAR(static_cast<double>(endMs - startMs), linkMs, linkMs * 0.03);
    }
    FossilDeinit(DoorSession().ComPort);
    close(pair[1]);
  }
}

// Standard input and output on pipes for one test: the test holds the
// caller's ends.
struct StdioOnPipes {
  // The real descriptors are duplicated before dup2 replaces them, as they could not be restored
  // otherwise. While this object lives, whatever the process writes to descriptor 1 lands in the
  // pipe with the door's output.
  StdioOnPipes() {
    EXPECT_EQ(pipe(toDoor), 0);
    EXPECT_EQ(pipe(fromDoor), 0);
    savedIn = dup(STDIN_FILENO);
    savedOut = dup(STDOUT_FILENO);
    dup2(toDoor[0], STDIN_FILENO);
    dup2(fromDoor[1], STDOUT_FILENO);
  }
  // The line is closed while 0 and 1 are still the pipes, so that closing cannot touch the real
  // ones; then those are put back and the spare copies closed.
  ~StdioOnPipes() {
    platform::CloseLine();
    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    for (int fd : {savedIn, savedOut, toDoor[0], toDoor[1], fromDoor[0], fromDoor[1]}) close(fd);
  }
  int toDoor[2] = {-1, -1};
  int fromDoor[2] = {-1, -1};
  int savedIn = -1, savedOut = -1;
};

// A file that does not exist reads as an empty text, so "nothing logged" holds whether or not a
// log was created.
std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Without /STDIO the door still finds the caller: a COM port the sysop did
// not map is used only when a caller is really on it, and DOOR32.SYS's
// handle -1 is standard I/O. Either way the caller's end of standard I/O
// gets the door's output and the log says why.
TEST_F(CallerLineDoor, APortWithNoCallerOnItOrHandleMinusOneMeansStandardIo) {
  // A mapping left in the environment would give COM9 a device, and the fallback would not be
  // reached.
  unsetenv("FROTHWIT_COM9");
  // The first line names the port. COM numbers count from 1 and the devices from 0, hence
  // /dev/ttyS8 in the expected log line.
  std::vector<std::string> doorSys = {"COM9:", "0", "8", "1", "0", "Y", "Y", "Y", "Y",  "JOHN Q PUBLIC",
                                      "x",     "x", "x", "x", "1", "1", "x", "1", "45", "GR",
                                      "24"};
  struct Case {
    const char* label;
    const char* fileName;
    std::string content;
    std::string logged;  // a piece of the log line, or empty for none
  } cases[] = {
      {"DOOR.SYS on COM9", "DOOR.SYS", Join(doorSys),
       "COM9 is not used (/dev/ttyS8: No such file or directory): the caller's line is standard input and "
       "output"},
      {"DOOR32.SYS telnet, handle -1", "DOOR32.SYS", Join(Door32Lines(2, -1)), ""},
      {"DOOR32.SYS serial, handle -1", "DOOR32.SYS", Join(Door32Lines(1, -1)), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    // In place before Start, which opens the line on descriptors 0 and 1, and undone at the end of
    // each pass.
    StdioOnPipes stdio;
    // Removed so that each case reads only what it logged itself.
    std::remove("line.log");
    common::StartSysopLog("frothwit", 0, "line.log");
    WriteFile(c.fileName, c.content);
    ASSERT_EQ(Start({c.fileName, "/CP437"}), kDoorContinue) << Printable(console);
    EXPECT_EQ(platform::CurrentLineKind(), platform::LineKind::kStdio);
    EXPECT_EQ(FossilChosenLine(), CallerLine::kStdio);
    DoorWrite("hello");
    DoorIdle();
    EXPECT_EQ(Received(stdio.fromDoor[0]), "hello");
    std::string log = ReadLog("line.log");
    // A handle of -1 is the drop file's own way to name standard I/O, so nothing is logged; giving
    // up a named COM port is.
    if (c.logged.empty()) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    FossilDeinit(DoorSession().ComPort);
  }
  common::ResetSysopLog();
}

// A telnet protocol failure ends the call as a hang-up does, with its own
// line on the console and in the log instead of the lost carrier's.
TEST_F(CallerLineDoor, ATelnetFailureEndsTheCallWithItsOwnLine) {
  common::StartSysopLog("frothwit", 0, "line.log");
  WriteDoor32(2, DoorEnd());
  ASSERT_EQ(Start({"DOOR32.SYS", "/CP437"}), kDoorContinue);
  // Set after Start, which takes the minutes from the drop file.
  DoorSession().TimeLeft = 30;
  // Telnet's subnegotiation for option 56h says that compressed data follows. The 64 bytes of 01
  // cannot begin a zlib stream, whose first byte must have 8 in its low four bits.
  std::string bad = "\xFF\xFA\x56\xFF\xF0"s + std::string(64, '\x01');  // "compressed" input that is not
  ASSERT_EQ(write(Caller(), bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
  // Both the sysop's keyboard and the caller's line are polled, as at a prompt, for 500 rounds at
  // most, so a failure that goes unnoticed ends the loop and fails the check below.
  for (int i = 0; i < 500 && !DoorSession().EndRequest; ++i) {
    uint8_t key = 1;
    DoorReadKey(key);
    FossilReadChar(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_TRUE(InOrder({"The caller's line failed: telnet protocol error"}));
  // The failure also ends the carrier, so the usual message must be held back.
  EXPECT_EQ(console.find("Carrier Lost"), std::string::npos);
  std::string log = ReadLog("line.log");
  EXPECT_NE(log.find("the call ended: the caller's line failed: telnet protocol error"), std::string::npos)
      << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "told once: " << log;
  common::ResetSysopLog();
}

// A display file holding every byte value the kit sends as it is (all but
// its codes 225-255, the line ends and ^Z) reaches a telnet caller's client as
// the door sent it, read by a decoder of the test's own, with binary agreed
// and without: the file's NUL right after the CR of a line end among them.
TEST_F(CallerLineDoor, EveryByteOfADisplayFileReachesATelnetClientIntact) {
  // The second line begins with a NUL, which puts one directly after a line end.
  std::string first, second = "\0x\0y"s;
  // Codes 0 to 224 without CR, LF and ^Z: 222 different bytes in one line.
  for (int i = 0; i < 225; ++i) {
    if (i != '\r' && i != '\n' && i != 0x1A) first.push_back(static_cast<char>(i));  // ^Z ends a text file
  }
  WriteFile("BYTES.ASC", first + "\r\n" + second + "\r\n");
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "not binary");
    NewScene();
    // Each pass needs a new connection, and the fixture keeps just one pair. FossilDeinit closes
    // the door's end, so only the caller's end is closed here.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    WriteDoor32(2, pair[0]);
    ASSERT_EQ(Start({"DOOR32.SYS", "/CP437"}), kDoorContinue);
    // Set after Start, because the drop file turns graphics on.
    DoorSession().Graphics = 0;
    DoorSession().TimeLeft = 30;
    std::string reply = binary ? "\xFF\xFD\x00"s : "\xFF\xFE\x00"s;  // DO or DONT BINARY
    ASSERT_EQ(write(pair[1], reply.data(), reply.size()), 3);
    // The order matters: the offer is drained, the door takes in the client's answer, and any
    // reply to it is drained too. What is read later is then the file alone, sent in the agreed
    // mode.
    Received(pair[1]);            // the offer, and the client's answer arrives
    platform::LineByteWaiting();  // the door reads the answer
    Received(pair[1]);
    std::string sent;
    // Records what the door means to send, before telnet encoding; the decoded bytes are compared
    // with this and not with the file, as the door adds to it.
    DoorCaptureCaller(&sent);
    DoorShowFile("BYTES.ASC", true);
    DoorIdle();
    DoorCaptureCaller(nullptr);
    test_support::TelnetClientDecoder decoder(binary);
    EXPECT_EQ(decoder.Decode(Received(pair[1])), sent);
    // Makes sure the hard case really occurred. Outside binary mode telnet sends a lone CR as CR
    // NUL, so a NUL of the file's own after a CR could be taken for that padding and lost.
    EXPECT_NE(sent.find("\n\r\0x\0y"s), std::string::npos) << Printable(sent);
    EXPECT_EQ(decoder.strayCr, 0);
    FossilDeinit(DoorSession().ComPort);
    close(pair[1]);
  }
}

// Bytes that make no key for the door (padding, cursor keys in a text
// field, garbled reports) are read through at once: the key after them is
// taken without a wait, however many came before it. A wait that blocked
// would move the simulated clock on.
TEST_F(CallerLineDoor, NoiseBeforeAKeyCostsNoWait) {
  struct NoiseCase {
    const char* label;
    std::string noise;
  };
  auto repeat = [](const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  const NoiseCase cases[] = {
      {"10 000 NULs", std::string(10000, '\0')},
      {"1 000 cursor keys", repeat("\x1b[A", 1000)},
      {"500 function keys", repeat("\x1b[15~\x1bOP", 250)},
      {"telnet NOPs among NULs", repeat("\xFF\xF1"s + std::string(10, '\0'), 1000)},
      {"garbled reports", repeat("\x1b[-1;-1R", 200) + "\x1b[" + std::string(4096, '9') + ";1R"},
  };
  for (const NoiseCase& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    WriteDoor32(2, pair[0]);
    ASSERT_EQ(Start({"DOOR32.SYS", "/CP437"}), kDoorContinue);
    Received(pair[1]);                  // the telnet offer
    std::string bytes = c.noise + "x";  // (the socket holds it all)
    ASSERT_EQ(write(pair[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    int64_t startMs = platform::ClockMillis();
    uint8_t key = 1;
    int waits = 0;
    while (key <= 1 && !DoorSession().EndRequest && waits < 100000) {
      FossilReadChar(key);
      if (key > 1) break;
      DoorIdle();
      ++waits;
    }
    EXPECT_EQ(key, 'x');
    EXPECT_EQ(platform::ClockMillis() - startMs, 0) << "after " << waits << " waits";
    FossilDeinit(DoorSession().ComPort);
    close(pair[1]);
  }
}

// A caller who stops reading: the door's output finds no room on the
// line. The wait for room still serves the node's console (a watched
// descriptor's handler runs) and hands back to the door at the sysop's key
// with the rest queued; a line that takes nothing for a minute is a lost
// carrier, logged as a stalled caller.
TEST_F(CallerLineDoor, ACallerWhoStopsReadingHoldsNothingUp) {
  WriteDoor32(2, DoorEnd());
  ASSERT_EQ(Start({"DOOR32.SYS"}), kDoorContinue);
  std::remove("stall.log");
  common::StartSysopLog("frothwit", 1, "stall.log");
  DoorSession().UserName = "Slow Reader";
  int console[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, console), 0);
  static int served;
  served = 0;
  platform::WatchDescriptor(console[0], [](int fd) {
    char byte;
    served += static_cast<int>(read(fd, &byte, 1));
  });
  ASSERT_EQ(write(console[1], "?", 1), 1);  // a request that comes while the door is stuck

  // The sysop's key, five seconds into the wait: the door gets it back with
  // its output still queued.
  int64_t startMs = platform::ClockMillis();
  platform::PushKeysAt(startMs + 5000, "k");
  // Screens of lines, a key looked for after each as the door's displays do,
  // far more than the socket holds.
  std::string screen(4096, 'z');
  for (int lines = 0; lines < 2048 && !platform::KeyPressed(); ++lines) DoorWrite(screen);
  EXPECT_GE(platform::ClockMillis() - startMs, 5000);
  EXPECT_LT(platform::ClockMillis() - startMs, 7000);
  EXPECT_TRUE(CarrierDetected());
  EXPECT_EQ(served, 1) << "the console was served during the wait for room";
  uint8_t key = 1;
  DoorReadKey(key);
  EXPECT_EQ(key, 'k');

  // Once the call is ending, the rest of a screen is not waited for.
  DoorSession().EndRequest = true;
  auto endingStart = std::chrono::steady_clock::now();
  DoorWrite(std::string(8 << 20, 'z'));
  EXPECT_LT(std::chrono::steady_clock::now() - endingStart, std::chrono::seconds(3));
  EXPECT_TRUE(CarrierDetected());
  DoorSession().EndRequest = false;

  // Nothing taken for a minute: the caller is gone.
  DoorSession().TimeLeft = 30;
  DoorWrite(std::string(8 << 20, 'z'));
  std::string line;
  CONTROL_INPUT(line, 1);
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_FALSE(CarrierDetected());
  EXPECT_TRUE(FossilLineStalled());
  int64_t waited = platform::ClockMillis() - startMs;
  EXPECT_GE(waited, 60000);
  EXPECT_LT(waited, 64000);
  EXPECT_EQ(DoorEndCode(), kExitCarrierLost);
  std::string log = ReadLog("stall.log");
  EXPECT_NE(log.find("carrier lost: Slow Reader took no output for a minute (a stalled caller)"),
            std::string::npos)
      << log;
  common::ResetSysopLog();
  platform::UnwatchDescriptor(console[0]);
  close(console[0]);
  close(console[1]);
}

}  // namespace
