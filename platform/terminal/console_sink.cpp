// Where the local console goes: rendered on the terminal, copied as the
// plain byte stream to a redirected standard output, or nowhere. The
// screen model is fed in every case.
#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "platform/terminal/console.h"
#include "platform/terminal/tty_output.h"

namespace platform {

namespace {

// While output runs, the terminal is updated at most this often; a wait for
// input always shows everything first.
constexpr int64_t kFrameIntervalMs = 30;
// Stream output is collected up to this size before it is written.
constexpr size_t kStreamBatchBytes = 4096;
// More bells than this in one frame are one long noise anyway.
constexpr int kMaxBellsPerFrame = 3;
constexpr int kWriteStallTimeoutMs = 2000;

struct ConsoleState {
  ConsoleSink sink = ConsoleSink::kNowhere;
  bool sinkForced = false;
  // The frame the terminal shows (valid only when shownValid).
  ScreenState shown;
  bool shownValid = false;
  uint64_t shownGeneration = 0;
  int terminalAttr = -1;
  std::string streamBuffer;
  std::string frame;  // the bytes of the last frame, its room kept for the next
  int64_t lastFlushMs = 0;
  bool shutDown = false;
  bool exitHandlerInstalled = false;
};

ConsoleState g_console;

// Writes everything, through signals and short writes; waits for a
// non-blocking descriptor to take more. False when the output is gone.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd pfd {
        fd, POLLOUT, 0
      };
      int ready = poll(&pfd, 1, kWriteStallTimeoutMs);
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
    }
    return false;
  }
  return true;
}

// A standard output that fails for good (closed pipe, hung-up terminal)
// takes no more output; the model goes on.
void WriteOrDrop(const std::string& data) {
  if (!WriteAll(STDOUT_FILENO, data)) g_console.sink = ConsoleSink::kNowhere;
}

void FlushStream() {
  if (g_console.streamBuffer.empty()) return;
  WriteOrDrop(g_console.streamBuffer);
  g_console.streamBuffer.clear();
}

void RenderToTerminal() {
  int bells = std::min(TakePendingBells(), kMaxBellsPerFrame);
  const ScreenState& screen = Screen();
  if (g_console.shownValid && g_console.shownGeneration == ScreenGeneration() && bells == 0) return;
  std::string& frame = g_console.frame;
  frame.assign(static_cast<size_t>(bells), '\a');
  AppendScreenDiff(frame, g_console.shown, screen, !g_console.shownValid, &g_console.terminalAttr);
  if (!frame.empty()) WriteOrDrop(frame);
  g_console.shown = screen;
  g_console.shownValid = true;
  g_console.shownGeneration = ScreenGeneration();
}

// The last line with anything visible on it: text, or a coloured
// background.
int LastUsedRow() {
  const ScreenState& screen = Screen();
  for (int row = kScreenRows - 1; row >= 0; --row)
    for (const ScreenCell& cell : screen.cells[row])
      if ((cell.ch != ' ' && cell.ch != 0 && cell.ch != 0xFF) || (cell.attr & 0xF0) != 0) return row;
  return 0;
}

bool FrameDue() {
  int64_t now = ClockMillis();
  // A clock set back counts as due, so output never stalls.
  return now - g_console.lastFlushMs >= kFrameIntervalMs || now < g_console.lastFlushMs;
}

// A standard output that is a socket is a caller's connection handed over
// inetd-style (systemd's Accept=yes, a BBS's socket door): the sysop's
// console must never reach it, not even the lines before the line opens.
bool StandardOutputIsSocket() {
  struct stat info;
  return fstat(STDOUT_FILENO, &info) == 0 && S_ISSOCK(info.st_mode);
}

// A program that ends without ShutdownConsole (exit on a fatal error,
// say) still gets its last output out and its terminal back.
void ShutdownAtExit() {
  if (!g_console.shutDown) ShutdownConsole();
}

}  // namespace

void InitConsole() {
  if (!g_console.sinkForced) {
    g_console.sink = isatty(STDOUT_FILENO) ? ConsoleSink::kTerminal : ConsoleSink::kStream;
    if (StandardOutputIsSocket()) g_console.sink = ConsoleSink::kNowhere;
  }
  g_console.shownValid = false;
  g_console.terminalAttr = -1;
  g_console.lastFlushMs = ClockMillis();
  g_console.shutDown = false;
  if (!g_console.exitHandlerInstalled) {
    std::atexit(ShutdownAtExit);
    g_console.exitHandlerInstalled = true;
  }
  SetBeforeBlockHook(FlushConsole);
}

void SetConsoleSink(ConsoleSink sink) {
  if (g_console.sink == ConsoleSink::kStream && sink != ConsoleSink::kStream) FlushStream();
  g_console.sink = sink;
  g_console.sinkForced = true;
  g_console.shutDown = false;
  g_console.shownValid = false;
  g_console.terminalAttr = -1;
}

ConsoleSink CurrentConsoleSink() { return g_console.sink; }

void LocalConsoleWrite(std::string_view bytes) {
  AnsiWrite(bytes);
  switch (g_console.sink) {
    case ConsoleSink::kStream:
      g_console.streamBuffer.append(bytes);
      if (g_console.streamBuffer.size() >= kStreamBatchBytes || FrameDue()) FlushConsole();
      break;
    case ConsoleSink::kTerminal:
      if (FrameDue()) FlushConsole();
      break;
    case ConsoleSink::kNowhere:
      break;
  }
}

void FlushConsole() {
  switch (g_console.sink) {
    case ConsoleSink::kStream:
      TakePendingBells();  // the BEL bytes are in the stream itself
      FlushStream();
      break;
    case ConsoleSink::kTerminal:
      RenderToTerminal();
      break;
    case ConsoleSink::kNowhere:
      TakePendingBells();
      break;
  }
  g_console.lastFlushMs = ClockMillis();
}

void RequestRepaint() {
  g_console.shownValid = false;
  g_console.terminalAttr = -1;
}

void ShutdownConsole() {
  FlushConsole();
  g_console.shutDown = true;
  if (g_console.sink != ConsoleSink::kTerminal) return;
  // Terminal colours and cursor back to normal, and the shell's prompt on a
  // line of its own below what the screen showed.
  std::string tail = "\033[0m\033[?25h\033[";
  tail += std::to_string(std::max(Screen().cursorRow, LastUsedRow()) + 1);
  tail += "H\r\n";
  WriteOrDrop(tail);
  g_console.shownValid = false;
  g_console.terminalAttr = -1;
}

void reset_detail::ResetConsoleState() {
  bool exitHandlerInstalled = g_console.exitHandlerInstalled;
  g_console = ConsoleState{};
  g_console.exitHandlerInstalled = exitHandlerInstalled;
  ResetScreen();
  ResetAnsiParser();
}

}  // namespace platform
