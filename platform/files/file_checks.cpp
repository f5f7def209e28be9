/*
 * Asks the system itself by stat, faccessat, open and chdir and passes back its errno; the append
 * check falls back on the directory check.
 */
#include "platform/files/file_checks.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int DirectoryWritableError(const std::string& linuxPath) {
  struct stat info;
  if (stat(linuxPath.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  // AT_EACCESS judges by the effective ids, as a later open would be.
  if (faccessat(AT_FDCWD, linuxPath.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

int AppendableError(const std::string& linuxPath) {
  int fd = open(linuxPath.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  if (errno != ENOENT) return errno;
  size_t slash = linuxPath.rfind('/');
  // "a.log" gives ".", "/a.log" gives "/", "/bbs/a.log" gives "/bbs".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : linuxPath.substr(0, slash);
  return DirectoryWritableError(dir);
}

int ChangeWorkingDirectory(const std::string& linuxPath) { return chdir(linuxPath.c_str()) == 0 ? 0 : errno; }

}  // namespace platform
