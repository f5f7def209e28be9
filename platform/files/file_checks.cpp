/*
 * Finds out whether a directory could take new files without creating one.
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
  // AT_EACCESS tests the effective user and group, as creating a file would.
  if (faccessat(AT_FDCWD, linuxPath.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

}  // namespace platform
