// Raw mode on a pseudo-terminal: set, and given back on every way out
// (LeaveRawMode, a normal exit, SIGTERM through the program's own end, a
// fatal signal). Each case runs the program side in a forked child whose
// standard input is the pty; the test reads the mode from its own end.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "platform/terminal/keyboard.h"

namespace platform {
namespace {

// Reads one byte, giving up after ten seconds so a broken child cannot hang
// the suite.
char Receive(int fd) {
  struct pollfd watch {
    fd, POLLIN, 0
  };
  if (poll(&watch, 1, 10000) != 1) return 0;
  char byte = 0;
  return read(fd, &byte, 1) == 1 ? byte : 0;
}

void Send(int fd, char byte) { ASSERT_EQ(write(fd, &byte, 1), 1); }

class RawMode : public testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
    ASSERT_EQ(pipe(toParent_), 0);
    ASSERT_EQ(pipe(toChild_), 0);
  }
  void TearDown() override {
    for (int fd : {master_, slave_, toParent_[0], toParent_[1], toChild_[0], toChild_[1]}) {
      if (fd >= 0) close(fd);
    }
    ResetPlatform();  // a child's signal may have reached this process's wake-up pipe
  }

  // Forks; the child gets the pty as standard input and runs `body`, which
  // ends the child itself.
  template <typename Body>
  void StartChild(Body body) {
    fflush(nullptr);  // the child's exit() must not write our buffered output again
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      struct rlimit noCore {
        0, 0
      };
      setrlimit(RLIMIT_CORE, &noCore);
      dup2(slave_, 0);
      close(master_);
      body();
      _exit(99);
    }
  }
  int WaitChild() {
    int status = 0;
    EXPECT_EQ(waitpid(child_, &status, 0), child_);
    return status;
  }
  struct termios Mode() {
    struct termios mode {};
    EXPECT_EQ(tcgetattr(slave_, &mode), 0);
    return mode;
  }
  void ExpectRaw() {
    struct termios mode = Mode();
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(mode.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
    EXPECT_EQ(mode.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(mode.c_oflag, original_.c_oflag);  // output processing kept
  }
  void ExpectRestored() {
    struct termios mode = Mode();
    EXPECT_EQ(mode.c_lflag, original_.c_lflag);
    EXPECT_EQ(mode.c_iflag, original_.c_iflag);
    EXPECT_EQ(mode.c_oflag, original_.c_oflag);
    EXPECT_EQ(mode.c_cflag, original_.c_cflag);
  }
  void ChildReports(char byte) {
    char c = byte;
    if (write(toParent_[1], &c, 1) != 1) _exit(98);
  }
  void ChildAwaits() {
    if (Receive(toChild_[0]) == 0) _exit(97);
  }

  int master_ = -1, slave_ = -1;
  int toParent_[2] = {-1, -1}, toChild_[2] = {-1, -1};
  pid_t child_ = -1;
  struct termios original_ {};
};

TEST_F(RawMode, SetRestoredAndSetAgain) {
  StartChild([this] {
    ChildReports(EnterRawMode() && RawModeActive() ? 'r' : 'f');
    ChildAwaits();
    LeaveRawMode();
    LeaveRawMode();  // twice is harmless
    ChildReports(RawModeActive() ? 'f' : 'l');
    ChildAwaits();
    ChildReports(EnterRawMode() ? 'r' : 'f');
    ChildAwaits();
    exit(0);  // without LeaveRawMode: the exit path restores
  });
  ASSERT_EQ(Receive(toParent_[0]), 'r');
  ExpectRaw();
  Send(toChild_[1], 'g');
  ASSERT_EQ(Receive(toParent_[0]), 'l');
  ExpectRestored();
  Send(toChild_[1], 'g');
  ASSERT_EQ(Receive(toParent_[0]), 'r');
  ExpectRaw();
  Send(toChild_[1], 'g');
  int status = WaitChild();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectRestored();
}

TEST_F(RawMode, SigtermEndsTheProgramThroughItsOwnEnd) {
  StartChild([this] {
    UseRealClock();
    if (!EnterRawMode()) _exit(2);
    ChildReports('r');
    while (TerminationSignal() == 0) WaitForEvent();
    exit(TerminationSignal() == SIGTERM ? 0 : 3);
  });
  ASSERT_EQ(Receive(toParent_[0]), 'r');
  ExpectRaw();
  ASSERT_EQ(kill(child_, SIGTERM), 0);
  int status = WaitChild();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectRestored();
}

TEST_F(RawMode, SignalledAbortRestoresAndStillKills) {
  StartChild([this] {
    if (!EnterRawMode()) _exit(2);
    ChildReports('r');
    ChildAwaits();
    raise(SIGABRT);
    _exit(4);  // not reached: the signal keeps its default action
  });
  ASSERT_EQ(Receive(toParent_[0]), 'r');
  ExpectRaw();
  Send(toChild_[1], 'g');
  int status = WaitChild();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  ExpectRestored();
}

TEST_F(RawMode, MemoryFaultRestoresAndStillFails) {
  StartChild([this] {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);  // a sanitizer's report of the fault is expected here
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED || !EnterRawMode()) _exit(2);
    ChildReports('r');
    ChildAwaits();
    *static_cast<volatile int*>(page) = 1;
    _exit(0);  // must not be reached
  });
  ASSERT_EQ(Receive(toParent_[0]), 'r');
  Send(toChild_[1], 'g');
  int status = WaitChild();
  // Killed by the fault, or ended by a sanitizer's report of it.
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectRestored();
}

TEST_F(RawMode, NoTerminalNoChange) {
  StartChild([] {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    _exit(EnterRawMode() ? 1 : 0);
  });
  int status = WaitChild();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RawMode, BellGoesToTheKeyboardTerminalOnly) {
  StartChild([] {
    SetKeyboardDescriptor(-1);
    RingBell();  // no keyboard terminal: nothing
    SetKeyboardDescriptor(0);
    RingBell();
    if (write(0, "X", 1) != 1) _exit(2);
    _exit(0);
  });
  std::string seen;
  while (seen.find('X') == std::string::npos) {
    char c = Receive(master_);
    if (c == 0) break;
    seen.push_back(c);
  }
  EXPECT_EQ(seen, "\aX");
  int status = WaitChild();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(RawMode, TerminalSizeFromThePty) {
  struct winsize size {};
  size.ws_col = 132;
  size.ws_row = 43;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  StartChild([this] {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    int cols = 0, rows = 0;
    TerminalSize(cols, rows);
    ChildReports(cols == 132 && rows == 43 ? 'y' : 'n');
    dup2(null, 0);
    TerminalSize(cols, rows);
    ChildReports(cols == 80 && rows == 25 ? 'y' : 'n');
    _exit(0);
  });
  EXPECT_EQ(Receive(toParent_[0]), 'y');
  EXPECT_EQ(Receive(toParent_[0]), 'y');
  WaitChild();
}

}  // namespace
}  // namespace platform
