// The wait primitive under the simulated clock: where time moves to, what
// ends a wait, and that input nobody reads does not end every wait.
#include "platform/process/wait.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

namespace platform {
namespace {

int g_hookCalls = 0;
int64_t g_hookSawClock = 0;
void CountingHook() {
  ++g_hookCalls;
  g_hookSawClock = ClockMillis();
}

class Wait : public testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();  // among others: no termination signal left from a test before
    UseSimulatedClock(2024, 6, 15, 12, 0, 0);
    start_ = ClockMillis();
  }
  void TearDown() override {
    ResetPlatform();
    for (int fd : line_) {
      if (fd >= 0) close(fd);
    }
  }
  int64_t Elapsed() const { return ClockMillis() - start_; }
  void UsePipeAsLine() {
    ASSERT_EQ(pipe(line_), 0);
    SetLineWaitDescriptor(line_[0]);
  }
  void CallerSends(const char* text) { ASSERT_GT(write(line_[1], text, strlen(text)), 0); }

  int64_t start_ = 0;
  int line_[2] = {-1, -1};
};

TEST_F(Wait, MovesTimeToTheNextSecond) {
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 1000);
  AdvanceSimulatedClock(250);
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 2000);
  for (int i = 0; i < 58; ++i) WaitForEvent();
  EXPECT_EQ(ReadClock().minute, 1);
  EXPECT_EQ(ReadClock().second, 0);
}

TEST_F(Wait, MaxMsCapsTheWait) {
  AdvanceSimulatedClock(250);
  WaitForEvent(100);
  EXPECT_EQ(Elapsed(), 350);
  WaitForEvent(0);
  WaitForEvent(-5);
  EXPECT_EQ(Elapsed(), 350);
  WaitForEvent(5000);
  EXPECT_EQ(Elapsed(), 1000);
}

TEST_F(Wait, ScriptedKeyDueEndsTheWaitOnce) {
  PushKeysAt(start_ + 300, "k");
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 300);
  WaitForEvent();  // the key has come: no time passes
  EXPECT_EQ(Elapsed(), 300);
  WaitForEvent();  // a key nobody read does not stop time
  EXPECT_EQ(Elapsed(), 1000);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKeyByte(), 'k');
}

TEST_F(Wait, KeyAlreadyDueEndsTheWaitAtOnce) {
  PushKeys("k");
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 0);
}

TEST_F(Wait, HookRunsBeforeEveryBlock) {
  g_hookCalls = 0;
  SetBeforeBlockHook(CountingHook);
  AdvanceSimulatedClock(400);
  WaitForEvent();
  WaitForEvent();
  EXPECT_EQ(g_hookCalls, 2);
  EXPECT_EQ(g_hookSawClock, start_ + 1000);  // the second call, before its wait
  EXPECT_EQ(Elapsed(), 2000);
}

TEST_F(Wait, KeyboardInputEndsTheWait) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  SetKeyboardDescriptor(keys[0]);
  ASSERT_EQ(write(keys[1], "y", 1), 1);
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKeyByte(), 'y');
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 1000);
  SetKeyboardDescriptor(-1);
  close(keys[0]);
  close(keys[1]);
}

TEST_F(Wait, LineInputEndsTheWait) {
  UsePipeAsLine();
  CallerSends("x");
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 0);
  WaitForKeyEvent();  // a reader of the keyboard alone is not woken by the line
  EXPECT_EQ(Elapsed(), 1000);
}

TEST_F(Wait, UnreadLineInputEndsOnlyOneWaitOnceReadsAreNoted) {
  UsePipeAsLine();
  NoteLineInputTaken();
  CallerSends("x");
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 0);
  WaitForEvent();  // nobody read it: a loop watching the clock does not spin
  EXPECT_EQ(Elapsed(), 1000);
  char byte;
  ASSERT_EQ(read(line_[0], &byte, 1), 1);
  NoteLineInputTaken();
  CallerSends("y");  // as many bytes waiting as before, but new ones
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 1000);
  CallerSends("z");
  WaitForEvent();  // more arrived since it was reported
  EXPECT_EQ(Elapsed(), 1000);
}

TEST_F(Wait, LineHangUpEndsOneWait) {
  UsePipeAsLine();
  close(line_[1]);
  line_[1] = -1;
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 0);
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 1000);
  SetLineWaitDescriptor(line_[0]);  // watched again once set anew
  WaitForEvent();
  EXPECT_EQ(Elapsed(), 1000);
}

// A termination signal ends one wait, also when it came before the wait
// began. Run in a child: the signal's flag stays set for the whole process.
TEST_F(Wait, TerminationSignalEndsOneWait) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallTerminationHandlers();
    raise(SIGTERM);
    int64_t before = ClockMillis();
    WaitForEvent();
    bool ended = ClockMillis() == before;
    WaitForEvent();
    bool nextWaits = ClockMillis() == before + 1000;
    _exit(TerminationSignal() == SIGTERM && ended && nextWaits ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace platform
