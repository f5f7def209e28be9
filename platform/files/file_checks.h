// Checks made before a session begins, so that a fault the sysop must fix
// is found before a caller has typed anything rather than at the first save.
#pragma once

#include <string>

namespace platform {

// 0 when new files can be made in the directory (it exists, is a
// directory, and this process may write and enter it); otherwise the errno
// value that says why not (ENOENT, ENOTDIR, EACCES, EROFS, ...).
int DirectoryWritableError(const std::string& linuxPath);

// 0 when a line could be appended to the file (it is there and may be
// opened for appending, or it is missing and its directory takes new
// files); otherwise the errno value that says why not. Nothing is written.
int AppendableError(const std::string& linuxPath);

// Makes the directory the working directory; 0 or the errno value.
int ChangeWorkingDirectory(const std::string& linuxPath);

}  // namespace platform
