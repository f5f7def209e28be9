// Checks made before a session begins, so that a fault the sysop must fix
// is found before a caller has typed anything rather than at the first save.
#pragma once

#include <string>

namespace platform {

// 0 when new files can be made in the directory (it exists, is a
// directory, and this process may write and enter it); otherwise the errno
// value that says why not (ENOENT, ENOTDIR, EACCES, EROFS, ...).
int DirectoryWritableError(const std::string& linuxPath);

}  // namespace platform
