// Where the local console goes: the bytes that reach standard output in
// each sink, captured through a pipe.
#include "platform/terminal/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"

namespace platform {
namespace {

// Time is simulated so that the console's time-based flushing happens only when a test advances
// the clock. The console keeps its state between two Capture calls, which lets a test look at the
// output of each step separately.
class ConsoleSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    UseSimulatedClock(2024, 5, 1, 12, 0, 0);
    // Start every test just after a flush, so the frame interval starts now.
    Capture([] {
      SetConsoleSink(ConsoleSink::kNowhere);
      FlushConsole();
    });
  }
  void TearDown() override {
    // The switch runs inside Capture so that anything it might send out lands in the pipe and not
    // in the test report.
    Capture([] { SetConsoleSink(ConsoleSink::kNowhere); });
    ResetPlatform();
  }

  // Runs `action` with standard output going into a pipe and returns what
  // arrived there. Standard output is back before any assertion runs.
  std::string Capture(const std::function<void()>& action) {
    // Text still waiting in the stdio buffer would otherwise be written later, into the pipe, and
    // show up as console output.
    fflush(stdout);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // A read from the empty pipe then returns at once instead of hanging, even if a write end were
    // still open somewhere.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    // Standard output is now the only write end here, so restoring it below closes the pipe for
    // writing. The pipe is read only after the action returns, so the action's output has to fit
    // in the pipe's buffer.
    close(fds[1]);
    action();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    return out;
  }
};

// The stream gets the escape codes untouched while the screen model interprets them: bold red
// becomes attribute 0x0C, red 4 plus bright 8. GetCell takes the column first, so the byte after
// CR LF is at (0, 1).
TEST_F(ConsoleSinkTest, StreamCarriesTheRawBytesAndFeedsTheModel) {
  std::string out = Capture([] {
    SetConsoleSink(ConsoleSink::kStream);
    LocalConsoleWrite("\033[1;31mHi\a\r\n\xC9");
    FlushConsole();
  });
  EXPECT_EQ(out, "\033[1;31mHi\a\r\n\xC9");
  EXPECT_EQ(GetCell(0, 0).ch, 'H');
  EXPECT_EQ(GetCell(0, 0).attr, 0x0C);
  EXPECT_EQ(GetCell(0, 1).ch, 0xC9);
}

// With the clock standing still, 100 bytes stay in the buffer until the flush. In the last step no
// flush is called: the write that comes 30 ms later takes the waiting "a" out with it.
TEST_F(ConsoleSinkTest, StreamIsBatchedUntilFlushOrTime) {
  std::string beforeFlush = Capture([] {
    SetConsoleSink(ConsoleSink::kStream);
    for (int i = 0; i < 100; ++i) LocalConsoleWrite("x");
  });
  std::string afterFlush = Capture([] { FlushConsole(); });
  std::string afterTime = Capture([] {
    LocalConsoleWrite("a");
    AdvanceSimulatedClock(30);
    LocalConsoleWrite("b");
  });
  EXPECT_EQ(beforeFlush, "");
  EXPECT_EQ(afterFlush, std::string(100, 'x'));
  EXPECT_EQ(afterTime, "ab");
}

// No time passes and nothing flushes, so only the amount of data can trigger output. The upper
// bound shows that a rest stays buffered instead of each byte going out alone.
TEST_F(ConsoleSinkTest, LargeStreamOutputGoesOutWithoutAFlush) {
  std::string out = Capture([] {
    SetConsoleSink(ConsoleSink::kStream);
    for (int i = 0; i < 5000; ++i) LocalConsoleWrite("y");
  });
  EXPECT_GE(out.size(), 4096u);
  EXPECT_LT(out.size(), 5000u);
}

TEST_F(ConsoleSinkTest, TerminalPaintsOnceThenOnlyChanges) {
  std::string first, unchanged, change, repaint;
  first = Capture([] {
    SetConsoleSink(ConsoleSink::kTerminal);
    LocalConsoleWrite("A");
    FlushConsole();
  });
  unchanged = Capture([] { FlushConsole(); });
  change = Capture([] {
    LocalConsoleWrite("B");
    FlushConsole();
  });
  repaint = Capture([] {
    RequestRepaint();
    FlushConsole();
  });
  // rfind with position 0 tests for a prefix. The first paint resets the attributes, clears the
  // screen, homes the cursor and sets grey on black before any cell is written.
  EXPECT_EQ(first.rfind("\033[0m\033[2J\033[H\033[0;37;40mA ", 0), 0u);
  EXPECT_EQ(unchanged, "");
  EXPECT_EQ(change, "B");  // the terminal's cursor already stands there
  EXPECT_EQ(repaint.rfind("\033[0m\033[2J", 0), 0u);
  EXPECT_GT(repaint.size(), 2000u);
}

// The interval counts from the flush in SetUp. At 29 ms the second write is still held back; one
// more millisecond makes 30, and the next write paints the three letters together.
TEST_F(ConsoleSinkTest, TerminalFlushesAtABoundedRate) {
  std::string early, later;
  early = Capture([] {
    SetConsoleSink(ConsoleSink::kTerminal);
    InitConsole();  // the sink stays forced
    LocalConsoleWrite("A");
    AdvanceSimulatedClock(29);
    LocalConsoleWrite("B");
  });
  later = Capture([] {
    AdvanceSimulatedClock(1);
    LocalConsoleWrite("C");
  });
  EXPECT_EQ(CurrentConsoleSink(), ConsoleSink::kTerminal);
  EXPECT_EQ(early, "");
  EXPECT_NE(later.find("ABC"), std::string::npos);
}

TEST_F(ConsoleSinkTest, TerminalRingsTheBell) {
  // The first flush paints the whole screen and its output is discarded, so the second capture can
  // hold the bell alone.
  std::string out = Capture([] {
    SetConsoleSink(ConsoleSink::kTerminal);
    FlushConsole();
  });
  out = Capture([] {
    LocalConsoleWrite("\a");
    FlushConsole();
  });
  EXPECT_EQ(out, "\a");
}

TEST_F(ConsoleSinkTest, NowhereWritesNothingButKeepsTheModel) {
  std::string out = Capture([] {
    SetConsoleSink(ConsoleSink::kNowhere);
    LocalConsoleWrite("\033[2JQuiet\a");
    FlushConsole();
    ShutdownConsole();
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(RowText(0).substr(0, 5), "Quiet");
}

// The cursor is left on row 2 while the lowest text is on row 5. Shutdown resets the colours,
// shows the cursor, goes to row 5 and starts a new line, so a shell prompt doesn't overwrite the
// text.
TEST_F(ConsoleSinkTest, ShutdownRestoresTheTerminalBelowTheText) {
  std::string out = Capture([] {
    SetConsoleSink(ConsoleSink::kTerminal);
    LocalConsoleWrite("\033[44mtop\033[5;1Hfive\033[2;1H\033[0m");
    FlushConsole();
  });
  out = Capture([] { ShutdownConsole(); });
  EXPECT_EQ(out, "\033[0m\033[?25h\033[5H\r\n");
}

TEST_F(ConsoleSinkTest, StreamOutputSurvivesAnExitWithoutFlush) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Without this the child would inherit a copy of the buffered text and print it into the pipe
  // when it exits.
  fflush(stdout);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    SetConsoleSink(ConsoleSink::kStream);
    InitConsole();
    LocalConsoleWrite("usage text\r\n");
    // std::exit runs the exit handlers and static destructors, which _exit would skip. The child
    // calls no flush, so the text has to get out during this exit.
    std::exit(0);
  }
  // The parent's own write end must be closed, or the read loop would never see the end of the
  // pipe.
  close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(out, "usage text\r\n");
}

TEST_F(ConsoleSinkTest, ClosedOutputTurnsTheSinkOff) {
  SetConsoleSink(ConsoleSink::kStream);
  LocalConsoleWrite("lost");
  // Buffered report text has to leave before the descriptor is closed, or it would be lost.
  fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  close(STDOUT_FILENO);
  FlushConsole();
  // Standard output comes back before the checks, so a failure message can still be printed. The
  // failed flush turns the sink off, yet the model keeps the text.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(CurrentConsoleSink(), ConsoleSink::kNowhere);
  EXPECT_EQ(RowText(0).substr(0, 4), "lost");
}

}  // namespace
}  // namespace platform
