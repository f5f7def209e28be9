// The sysop's shell (ALT-D), run for real: COMSPEC names a small script,
// the local keyboard is a pseudo-terminal. The messages on the local
// console, the screen and status bar afterwards, the exec status, what the
// script inherits, and that a caller on the line sees nothing and stays.
#include "door/dos_shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "door/status_bar.h"
#include "platform/line/caller_line.h"
#include "platform/process/process.h"
#include "platform/terminal/terminal.h"
#include "tests/support/door_fixture.h"

namespace {

using namespace std::string_literals;

// An extended key is a zero byte followed by a scan code. The s suffix keeps the zero; as a plain
// C string this would be empty.
const std::string kAltD = "\0\x20"s;

// An environment variable set for one test and put back afterwards.
class EnvSetting {
 public:
  explicit EnvSetting(const char* name) : name_(name) {
    const char* value = getenv(name);
    // The value is copied because a later setenv may invalidate the pointer from getenv. had_
    // tells a variable that was set but empty from one that was not set, so the destructor can
    // restore either state.
    if (value) saved_ = value, had_ = true;
  }
  ~EnvSetting() {
    if (had_) {
      setenv(name_, saved_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  void Set(const std::string& value) { setenv(name_, value.c_str(), 1); }
  void Unset() { unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

// The ignored-signal mask of a process, from its /proc status text.
uint64_t IgnoredSignals(const std::string& status) {
  std::smatch match;
  static const std::regex kLine("SigIgn:\\s*([0-9a-f]+)");
  // Without a SigIgn line all bits are set, so a status file the script never wrote reads as every
  // signal ignored.
  if (!std::regex_search(status, match, kLine)) return ~UINT64_C(0);
  return std::stoull(match[1].str(), nullptr, 16);
}

// The mask holds signal n in bit n - 1: SIGINT (2) is 0x2 and SIGQUIT (3) is 0x4.
constexpr uint64_t Bit(int sig) { return UINT64_C(1) << (sig - 1); }

// Gives each test a local session with a status bar, a pseudo-terminal as the sysop's keyboard and
// a script as the shell. The script leaves its findings in files in the current directory, which
// the tests read after AltD returns.
class DosShellTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    // The script sends SIGINT and SIGQUIT to its parent, which is this process.
    // TerminationSignal() later tells whether either got through.
    platform::InstallTerminationHandlers();
    DoorSession().LocalMode = true;
    DoorSession().UserName = "Shell Tester";
    DoorSession().TimeLeft = 42;
    DoorSession().StatusBarType = 1;
    std::string date;
    // ClockLast starts at the present time, so that no earlier minutes are charged against the 42.
    GetClockTexts(DoorSession().ClockLast, date);
    DoorCaptureCaller(&caller);
    // The sysop's terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    // grantpt and unlockpt have to succeed before the terminal side can be opened.
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal_, 0);
    platform::SetKeyboardDescriptor(terminal_);
    // The shell: it notes that it ran, on which terminal, with which
    // signals ignored and which descriptors open, tries to interrupt the
    // door, and exits with 7.
    WriteFile("shell.sh",
              "#!/bin/sh\n"
              "echo ran >> shell-was-here\n"
              "[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo terminal >> shell-was-here\n"
              "cat /proc/$$/status > shell-status\n"
              "ls -l /proc/$$/fd > shell-fds\n"
              "kill -INT $PPID\n"
              "kill -QUIT $PPID\n"
              "exit 7\n");
    chmod("shell.sh", 0755);
    comspec_.Set((std::filesystem::current_path() / "shell.sh").string());
  }
  void TearDown() override {
    // The keyboard, the capture and the line are released before the descriptors are closed and
    // the caller string goes away. This also runs when an ASSERT stopped SetUp early, hence the
    // check for descriptors still at -1.
    platform::SetKeyboardDescriptor(-1);
    DoorCaptureCaller(nullptr);
    platform::CloseLine();
    for (int fd : {terminal_, master_, callerEnd_})
      if (fd >= 0) close(fd);
    DoorFixture::TearDown();
  }

  // The screen a session might show: text on rows 1-24, the bar on 25.
  void PaintScreen() {
    // The attribute runs from 0x10 to 0x1E and differs between neighbouring rows, so a screen put
    // back one row off shows in colour as well as in text.
    for (int row = 0; row < 24; ++row)
      FastWrite(0, row, static_cast<uint8_t>(0x10 + row % 15), "row " + std::to_string(row + 1) + " text");
    DrawStatusBar(1);
    // ExpectScreenBack looks for the cursor at exactly this place, so the two must change
    // together.
    GotoXY(5, 7);
  }

  // The shell runs inside DoorReadKey. The key starts at 0, so the 1 the tests expect must have
  // been set by the call.
  uint8_t AltD() {
    Type(kAltD);
    uint8_t key = 0;
    DoorReadKey(key);
    return key;
  }

  // Text is compared for all rows, but the first wrong attribute ends the helper, which keeps a
  // wholly wrong screen from giving 2000 messages.
  void ExpectScreenBack(const platform::ScreenState& before) {
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(Row(row), Row(before, row)) << "row " << row;
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(Attr(platform::Screen(), col, row), Attr(before, col, row)) << col << "," << row;
    }
    EXPECT_EQ(LocalCursorCol(), 5);
    EXPECT_EQ(LocalCursorRow(), 7);
  }

  // The console of one shell: the messages with the status.
  ::testing::AssertionResult ShellMessages(const std::string& text, int status) {
    // The whole text must match, so anything else on the console is a failure. The byte count may
    // vary but must be positive; the second group is the exec status.
    static const std::regex kShape(
        "\033\\[0mAllocated ([1-9][0-9]*) bytes in memory\r\n"
        "Type EXIT to return from DOS shell\\.\r\n"
        "Exec status: ([0-9]+)\r\n");
    std::smatch match;
    if (!std::regex_match(text, match, kShape))
      return ::testing::AssertionFailure() << "console [" << Printable(text) << "]";
    if (match[2].str() != std::to_string(status))
      return ::testing::AssertionFailure() << "exec status " << match[2].str();
    return ::testing::AssertionSuccess();
  }

  std::string caller;
  int master_ = -1, terminal_ = -1, callerEnd_ = -1;
  EnvSetting comspec_{"COMSPEC"};
};

TEST_F(DosShellTest, TheShellRunsOnTheTerminalAndTheScreenComesBack) {
  PaintScreen();
  platform::ScreenState before = platform::Screen();
  // Taken before the shell starts, because the door changes how it treats these signals while the
  // shell runs.
  std::string ownStatus = ReadFile("/proc/self/status");

  EXPECT_EQ(AltD(), 1);

  EXPECT_EQ(ReadFile("shell-was-here"), "ran\nterminal\n");
  EXPECT_TRUE(ShellMessages(console, 0)) << "the exit code 7 is the shell's own, not a failed start";
  ExpectScreenBack(before);
  EXPECT_EQ(caller, "");
  EXPECT_FALSE(DoorSession().EndRequest);
  EXPECT_EQ(DoorSession().TimeLeft, 42);
  // Ctrl-C and Ctrl-\ belong to the shell while it runs: the door ignored
  // them, the shell has them as we were started with them.
  EXPECT_EQ(platform::TerminationSignal(), 0);
  uint64_t interruptKeys = Bit(SIGINT) | Bit(SIGQUIT);
  // Compared with our own mask instead of with 0, since the tests may themselves be started with
  // both signals ignored; then both sides are 0x6.
  EXPECT_EQ(IgnoredSignals(ReadFile("shell-status")) & interruptKeys,
            IgnoredSignals(ownStatus) & interruptKeys);
}

TEST_F(DosShellTest, TwoShellsInOneCall) {
  PaintScreen();
  platform::ScreenState before = platform::Screen();
  EXPECT_EQ(AltD(), 1);
  EXPECT_EQ(AltD(), 1);
  EXPECT_EQ(ReadFile("shell-was-here"), "ran\nterminal\nran\nterminal\n");
  // The search starts at 1 to pass over the first shell's heading at 0 and find where the second
  // one begins.
  size_t second = console.find("\033[0mAllocated", 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_TRUE(ShellMessages(console.substr(0, second), 0));
  EXPECT_TRUE(ShellMessages(console.substr(second), 0));
  ExpectScreenBack(before);
}

TEST_F(DosShellTest, AProgramThatCannotStartGivesTheDosCode) {
  std::filesystem::create_directory("a-directory");
  WriteFile("not-executable", "#!/bin/sh\necho ran >> shell-was-here\n");
  // Status 2 stands for a program that is not found, by path or on PATH; status 5 for one that
  // exists but cannot be executed.
  const struct {
    std::string comspec;
    int status;
  } cases[] = {
      {"./missing-shell", 2},
      {"no-such-shell-on-the-path", 2},
      {"./not-executable", 5},
      {"./a-directory", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comspec);
    NewScene();
    PaintScreen();
    platform::ScreenState before = platform::Screen();
    comspec_.Set(c.comspec);
    EXPECT_EQ(AltD(), 1);
    EXPECT_TRUE(ShellMessages(console, c.status));
    EXPECT_FALSE(FileExists("shell-was-here"));
    ExpectScreenBack(before);
    EXPECT_FALSE(DoorSession().EndRequest);
  }
}

TEST_F(DosShellTest, WithoutALocalTerminalNothingRuns) {
  platform::SetKeyboardDescriptor(-1);
  PaintScreen();
  platform::ScreenState before = platform::Screen();
  EXPECT_EQ(AltD(), 1);
  // COMSPEC still names the working script, so the missing terminal alone stops it. The messages
  // appear all the same, with status 1.
  EXPECT_TRUE(ShellMessages(console, 1));
  EXPECT_FALSE(FileExists("shell-was-here"));
  ExpectScreenBack(before);
}

TEST_F(DosShellTest, TheCallerSeesNothingAndTheLineStays) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // pair[0] becomes the door's line and pair[1] plays the caller.
  ASSERT_TRUE(platform::OpenTelnetLine(pair[0]));
  callerEnd_ = pair[1];
  fcntl(callerEnd_, F_SETFD, FD_CLOEXEC);  // the far end is no part of the door
  DoorSession().LocalMode = false;
  DoorSession().ComPort = 1;
  DoorSession().BaudRate = 38400;
  DoorSession().Graphics = 1;
  PaintScreen();
  platform::ScreenState before = platform::Screen();
  ASSERT_EQ(write(callerEnd_, "x", 1), 1);  // typed while the sysop is away

  EXPECT_EQ(AltD(), 1);

  EXPECT_EQ(ReadFile("shell-was-here"), "ran\nterminal\n");
  EXPECT_EQ(caller, "");
  EXPECT_TRUE(CarrierDetected());
  EXPECT_FALSE(DoorSession().EndRequest);
  // The listing in /proc shows a socket descriptor as a link to "socket:[number]".
  EXPECT_EQ(ReadFile("shell-fds").find("socket:"), std::string::npos)
      << "the shell does not hold the caller's line";
  ExpectScreenBack(before);
  uint8_t key = 1;
  // A key of 1 means that nothing has arrived yet. The byte may take a few rounds to come through,
  // so the loop idles and tries again, at most 100 times.
  for (int i = 0; i < 100 && key == 1; ++i) {
    FossilReadChar(key);
    if (key == 1) DoorIdle();
  }
  EXPECT_EQ(key, 'x');
}

TEST_F(DosShellTest, AShellFromTheChat) {
  // The first key opens the chat, ALT-D runs the shell from within it, the k shows that the chat
  // goes on afterwards, and the last key closes it. One DoorReadKey call takes them all.
  Type("\0\x2e"s + kAltD + "k" + "\0\x2e"s);
  uint8_t key = 0;
  DoorReadKey(key);
  EXPECT_EQ(ReadFile("shell-was-here"), "ran\nterminal\n");
  EXPECT_TRUE(
      InOrder({"SYSOP has entered chat mode", "Exec status: 0\r\n", "k", "SYSOP exiting from chat mode"}));
}

// An empty variable counts as one that is not set, so the choice falls through to the next.
TEST(CommandShellPath, ComspecThenShellThenBinSh) {
  EnvSetting comspec("COMSPEC"), shell("SHELL");
  const struct {
    const char* comspec;  // nullptr: not set
    const char* shell;
    const char* chosen;
  } cases[] = {
      {"/usr/bin/zsh", "/bin/bash", "/usr/bin/zsh"},
      {"", "/bin/bash", "/bin/bash"},
      {nullptr, "/bin/bash", "/bin/bash"},
      {nullptr, "", "/bin/sh"},
      {nullptr, nullptr, "/bin/sh"},
  };
  for (const auto& c : cases) {
    c.comspec ? comspec.Set(c.comspec) : comspec.Unset();
    c.shell ? shell.Set(c.shell) : shell.Unset();
    EXPECT_EQ(platform::CommandShellPath(), c.chosen);
  }
}

}  // namespace
