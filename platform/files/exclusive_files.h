// Small files that mean something by existing (the node lock): made only if
// absent, read with their identity, and removed only while they are still
// the file that was judged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Creates `linuxPath` holding `text` only if nothing of that name exists
// (a symbolic link is not followed): 0, 80 when something is there, else
// the DOS code of the failure.
int CreateFileExclusive(const std::string& linuxPath, std::string_view text);

// The first `limit` bytes of a regular file and which file it is; 2 when
// it is missing.
int ReadSmallFile(const std::string& linuxPath, size_t limit, std::string& text, FileIdentity& identity);

// Removes `linuxPath` if it is still the file `identity`. The file is moved
// aside first and checked there, so a new file another process put in its
// place meanwhile is put back instead of deleted. True when it was removed.
bool RemoveIfStill(const std::string& linuxPath, const FileIdentity& identity);

// This machine's name and this process's number, for a lock's holder line.
std::string ThisHostName();
int ThisProcessId();

}  // namespace platform
