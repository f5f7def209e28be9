// Running another program on the local terminal: the terminal handed over
// in its own state and taken back afterwards, the program started with the
// signal dispositions we were started with, and the interrupt keys left to
// it while we wait, as system() does.
#include "platform/process/process.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/files/dos_files.h"
#include "platform/line/caller_line.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

namespace platform {

namespace {

constexpr int kExecFailedStatus = 127;

bool WasIgnored(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

// SIGINT and SIGQUIT as they were before the run (our own handler for
// SIGINT, usually).
struct InterruptKeys {
  struct sigaction interrupt {};
  struct sigaction quit {};
};

void IgnoreInterruptKeys(InterruptKeys& saved) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved.interrupt);
  sigaction(SIGQUIT, &ignore, &saved.quit);
}

void RestoreInterruptKeys(const InterruptKeys& saved) {
  sigaction(SIGINT, &saved.interrupt, nullptr);
  sigaction(SIGQUIT, &saved.quit, nullptr);
}

// In the child, between fork and exec: async-signal-safe calls only. A
// failed exec sends its errno through the report pipe.
[[noreturn]] void StartChild(const char* program, int terminal, const InterruptKeys& saved, int reportFd) {
  ResetSignalsForChild();
  // Ignored only when we ourselves were started with them ignored (our
  // handlers skip those); otherwise the program's Ctrl-C and Ctrl-\ work.
  if (!WasIgnored(saved.interrupt)) signal(SIGINT, SIG_DFL);
  if (!WasIgnored(saved.quit)) signal(SIGQUIT, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int fd = 0; fd <= 2; ++fd)
    if (terminal != fd) dup2(terminal, fd);
  if (terminal > 2) close(terminal);
  char* argv[] = {const_cast<char*>(program), nullptr};
  execvp(program, argv);
  int err = errno;
  ssize_t ignored = write(reportFd, &err, sizeof err);
  (void)ignored;
  _exit(kExecFailedStatus);
}

// A shell with job control that ended without giving the terminal back
// would leave us in the background, stopped at our next read.
void TakeForeground(int terminal) {
  pid_t ours = getpgrp();
  if (tcgetpgrp(terminal) == ours) return;
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &previous);
  tcsetpgrp(terminal, ours);
  sigaction(SIGTTOU, &previous, nullptr);
}

// The errno a failed exec reported, or 0 when the program was started (the
// pipe closed on exec with nothing in it).
int ExecError(int reportFd) {
  int err = 0;
  for (;;) {
    ssize_t n = read(reportFd, &err, sizeof err);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(sizeof err) ? err : 0;
  }
}

int WaitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 0;  // SIGCHLD ignored by whoever started us: reaped already
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

void RunChild(const std::string& program, int terminal, ProgramRun& run) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    run.startError = DosErrorFromErrno(errno);
    return;
  }
  InterruptKeys saved;
  IgnoreInterruptKeys(saved);
  pid_t child = fork();
  if (child == 0) StartChild(program.c_str(), terminal, saved, report[1]);
  close(report[1]);
  if (child < 0) {
    run.startError = kDosNotEnoughMemory;  // no room for another process
  } else {
    int err = ExecError(report[0]);
    int status = WaitForChild(child);
    if (err != 0) {
      run.startError = DosErrorFromErrno(err);
    } else {
      run.exitStatus = status;
    }
  }
  close(report[0]);
  RestoreInterruptKeys(saved);
}

}  // namespace

std::string CommandShellPath() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "/bin/sh";
}

ProgramRun RunOnLocalTerminal(const std::string& program) {
  ProgramRun run;
  int terminal = KeyboardDescriptor();
  if (terminal < 0 || !isatty(terminal)) {
    run.startError = -1;
    return run;
  }
  LineBeforeBlock();  // the caller gets what is queued while we wait
  ShutdownConsole();
  bool wasRaw = RawModeActive();
  LeaveRawMode();
  struct termios cooked {};
  bool haveCooked = tcgetattr(terminal, &cooked) == 0;

  RunChild(program, terminal, run);

  TakeForeground(terminal);
  if (haveCooked) tcsetattr(terminal, TCSANOW, &cooked);
  if (wasRaw) EnterRawMode();
  InitConsole();  // the next frame repaints the whole terminal
  return run;
}

int64_t ProcessMemoryBytes() {
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  // "size resident shared ...", in pages.
  char* rest = nullptr;
  strtoll(text, &rest, 10);
  long long resident = strtoll(rest, nullptr, 10);
  long page = sysconf(_SC_PAGESIZE);
  return resident > 0 && page > 0 ? static_cast<int64_t>(resident) * page : 0;
}

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace platform
