// Standard input and output as the caller's line: the BBS redirected them
// (to a pty, a pipe or a socket) and speaks telnet or ssh itself. A pty
// handed over in cooked mode (echo, line buffering, CR turned into LF, ^C
// as SIGINT) is put in raw mode for the call.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/line/caller_line_internal.h"

namespace platform::line_detail {
namespace {

bool SameTerminal(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_rdev == second.st_rdev &&
         first.st_ino == second.st_ino;
}

bool MakeRaw(int fd) {
  struct termios mode {};
  if (tcgetattr(fd, &mode) != 0) return false;
  cfmakeraw(&mode);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &mode) == 0;
}

// Both descriptors in raw mode where they are terminals, without blocking.
bool SetUpStdio() {
  LineState& line = Line();
  // Both must be open: a door started without them has no caller.
  struct stat in {
  }, out{};
  if (fstat(line.inFd, &in) != 0 || fstat(line.outFd, &out) != 0) return false;
  SaveDescriptor(line.inFd);
  SaveDescriptor(line.outFd);
  bool inTerminal = isatty(line.inFd);
  if (inTerminal && !MakeRaw(line.inFd)) return false;
  if (isatty(line.outFd) && !(inTerminal && SameTerminal(line.inFd, line.outFd)) && !MakeRaw(line.outFd)) {
    return false;
  }
  if (!SetNonBlocking(line.inFd) || !SetNonBlocking(line.outFd)) return false;
  SetNoDelay(line.inFd);
  SetNoDelay(line.outFd);
  return true;
}

}  // namespace

const LineDriver kStdioDriver = {LineKind::kStdio, "stdio",    false,   SetUpStdio,
                                 PassReceived,     PassOutput, nullptr, nullptr};

}  // namespace platform::line_detail

namespace platform {

bool OpenStdioLine() {
  line_detail::StartOpen();
  line_detail::BeginOpen(line_detail::kStdioDriver, STDIN_FILENO, STDOUT_FILENO, false);
  return line_detail::FinishOpen("standard input and output");
}

}  // namespace platform
