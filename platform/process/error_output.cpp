/*
 * Gives a program two last-resort ways to report trouble, raw standard error and the system log,
 * plus two checks that help a caller choose between them.
 */
#include "platform/process/error_output.h"

#include <errno.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

namespace platform {

void WriteStandardError(std::string_view text) {
  while (!text.empty()) {
    ssize_t put = write(STDERR_FILENO, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // nowhere left to tell it
    // write() may take only part of the text, so the loop goes on with the rest.
    text.remove_prefix(static_cast<size_t>(put));
  }
}

bool SameOpenFile(int fdA, int fdB) {
  struct stat a {};
  struct stat b {};
  if (fstat(fdA, &a) != 0 || fstat(fdB, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void WriteSystemLog(std::string_view program, std::string_view text) {
  // openlog() keeps the pointer, not a copy, so ident must live until closelog().
  std::string ident(program);
  std::string line(text);
  openlog(ident.c_str(), LOG_PID | LOG_NDELAY, LOG_USER);
  syslog(LOG_ERR, "%s", line.c_str());
  closelog();
}

}  // namespace platform
