// The local terminal's mode and the process's signals. Raw mode is taken
// from standard input's terminal and given back on every way out: a normal
// exit (atexit), LeaveRawMode, and a fatal signal, whose handler restores
// the mode and then lets the signal take its course.
#include "platform/terminal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform_reset.h"
#include "platform/terminal/input_internal.h"
#include "platform/terminal/keyboard.h"

namespace platform {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kFatalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);

volatile sig_atomic_t g_terminationSignal = 0;
int g_wakePipe[2] = {-1, -1};
bool g_handlersInstalled = false;
bool g_sigpipeWasIgnored = false;
bool g_sigxfszWasIgnored = false;

struct termios g_savedMode {};
volatile sig_atomic_t g_rawActive = 0;
constexpr int kTerminalFd = 0;
bool g_atexitRegistered = false;
bool g_fatalHandlersInstalled = false;
struct sigaction g_previousFatal[kFatalCount];
bool g_pasteWanted = false;
volatile sig_atomic_t g_pasteSent = 0;
constexpr int kTerminalOutFd = 1;

// Pre: may run in a signal handler (write only).
void SendToTerminal(const char* bytes, size_t size) {
  ssize_t ignored = write(kTerminalOutFd, bytes, size);
  (void)ignored;
}

void SendPasteOn() {
  if (g_pasteSent || !isatty(kTerminalOutFd)) return;
  static constexpr char kOn[] = "\033[?2004h";  // enable bracketed paste
  SendToTerminal(kOn, sizeof kOn - 1);
  g_pasteSent = 1;
}

void SendPasteOff() {
  if (!g_pasteSent) return;
  static constexpr char kOff[] = "\033[?2004l";  // disable bracketed paste
  SendToTerminal(kOff, sizeof kOff - 1);
  g_pasteSent = 0;
}

void OnTerminationSignal(int sig) {
  int savedErrno = errno;
  g_terminationSignal = sig;
  if (g_wakePipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(g_wakePipe[1], &byte, 1);  // a full pipe already wakes the wait
    (void)ignored;
  }
  errno = savedErrno;
}

// Restores the terminal, then hands the signal to whoever had it before us
// (the default action, or a sanitizer's report). A fault raised by the
// processor comes back by itself when the handler returns and the faulting
// instruction runs again; a signal sent by kill() or raise() is re-raised.
void OnFatalSignal(int sig, siginfo_t* info, void*) {
  LeaveRawMode();
  for (int i = 0; i < kFatalCount; ++i) {
    if (kFatalSignals[i] != sig) continue;
    struct sigaction previous = g_previousFatal[i];
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    sigaction(sig, &previous, nullptr);
  }
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void InstallFatalHandlers() {
  if (g_fatalHandlersInstalled) return;
  g_fatalHandlersInstalled = true;
  for (int i = 0; i < kFatalCount; ++i) {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(kFatalSignals[i], &action, &g_previousFatal[i]);
  }
}

void LeaveRawModeAtExit() { LeaveRawMode(); }

struct termios RawFrom(const struct termios& mode) {
  struct termios raw = mode;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Output processing stays on: the renderer positions the cursor itself,
  // and a message written while raw (an error at exit) still starts its
  // lines at the left margin.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

int SignalWakeDescriptor() { return g_wakePipe[0]; }

void DrainSignalWake() {
  if (g_wakePipe[0] < 0) return;
  char bytes[64];
  while (read(g_wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

void InstallTerminationHandlers() {
  if (g_handlersInstalled) return;
  g_handlersInstalled = true;
  if (pipe2(g_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) g_wakePipe[0] = g_wakePipe[1] = -1;
  for (int sig : kTerminationSignals) {
    struct sigaction previous {};
    sigaction(sig, nullptr, &previous);
    // A signal ignored when the program started (nohup, a background job)
    // stays ignored, as the one who started us asked.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
  // Writes to a line that hung up fail with EPIPE instead of ending us.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction previous {};
  sigaction(SIGPIPE, &ignore, &previous);
  g_sigpipeWasIgnored = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN;
  // A write beyond the file size limit (ulimit -f) fails with EFBIG, which
  // is reported as a full disk is, instead of ending us half way.
  sigaction(SIGXFSZ, &ignore, &previous);
  g_sigxfszWasIgnored = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN;
}

int TerminationSignal() { return g_terminationSignal; }

void ResetSignalsForChild() {
  if (!g_sigpipeWasIgnored) signal(SIGPIPE, SIG_DFL);
  if (!g_sigxfszWasIgnored) signal(SIGXFSZ, SIG_DFL);
}

bool EnterRawMode() {
  InstallTerminationHandlers();
  if (!isatty(kTerminalFd)) return false;
  if (g_rawActive) return true;
  struct termios current {};
  if (tcgetattr(kTerminalFd, &current) != 0) return false;
  g_savedMode = current;
  InstallFatalHandlers();
  if (!g_atexitRegistered) {
    g_atexitRegistered = true;
    atexit(LeaveRawModeAtExit);
  }
  struct termios raw = RawFrom(current);
  if (tcsetattr(kTerminalFd, TCSANOW, &raw) != 0) return false;
  g_rawActive = 1;
  if (g_pasteWanted) SendPasteOn();
  return true;
}

// Also runs inside the fatal-signal handler: async-signal-safe calls only.
void LeaveRawMode() {
  SendPasteOff();
  if (!g_rawActive) return;
  g_rawActive = 0;
  tcsetattr(kTerminalFd, TCSANOW, &g_savedMode);
}

bool RawModeActive() { return g_rawActive != 0; }

void BracketedPasteOn() {
  g_pasteWanted = true;
  SendPasteOn();
}

void BracketedPasteOff() {
  g_pasteWanted = false;
  SendPasteOff();
}

void RingBell() {
  int fd = KeyboardDescriptor();
  if (fd < 0 || !isatty(fd)) return;
  ssize_t ignored = write(fd, "\a", 1);
  (void)ignored;
}

void TerminalSize(int& cols, int& rows) {
  cols = 80;
  rows = 25;
  for (int fd : {1, 0}) {
    struct winsize size {};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      cols = size.ws_col;
      rows = size.ws_row;
      return;
    }
  }
}

void reset_detail::ResetSignalState() {
  g_terminationSignal = 0;
  DrainSignalWake();
}

}  // namespace platform
