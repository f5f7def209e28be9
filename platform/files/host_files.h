// Files of the Linux host by their Linux paths, for what is not a DOS file
// of the door: whole files read and written at once (the help compiler's
// text, a picture), a file read at any offset (a help file being shown),
// directories listed and made, files copied, and the pieces of a path.
// Results are 0 or the system's errno, for common::FileReason to name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path made absolute against the working directory and lexically
// normal ("a/./b/../c" is "a/c"), without a trailing slash ("dir/" names
// the directory); as it was given when the working directory is unknown.
std::string AbsolutePath(std::string_view path);
// dir + "/" + name (name alone when dir is empty; an absolute name stays).
std::string JoinPath(std::string_view dir, std::string_view name);
// The last piece of a path ("DOOR.SYS" of "/bbs/node1/DOOR.SYS"; empty
// after a trailing slash) and everything before it.
std::string FileNameOf(std::string_view path);
std::string ParentOf(std::string_view path);

// A plain file (symbolic links followed); false for none or anything else.
bool IsRegularFile(std::string_view path);
// Anything at the path (a file, a directory, a device; links followed).
bool PathExists(std::string_view path);
// The plain files of a directory, as JoinPath(dir, name), in no order;
// empty for a directory that is missing or cannot be read.
std::vector<std::string> RegularFilesIn(std::string_view dir);
// The directory and every missing one above it.
int MakeDirectories(std::string_view dir);
// `to` made a copy of `from`, replacing what is there.
int CopyFileReplacing(std::string_view from, std::string_view to);

// The whole file into `bytes`.
int ReadWholeFile(std::string_view path, std::string& bytes);
// `bytes` as the whole file, created or truncated; a short write or a
// failed close is an error.
int WriteWholeFile(std::string_view path, std::string_view bytes);

// A file open for reading alone; closed when it goes.
struct ReadOnlyFile {
  int fd = -1;
  int64_t size = 0;  // bytes, as at the open
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();
};
int OpenReadOnly(ReadOnlyFile& file, std::string_view path);
// Exactly `size` bytes from `offset` on; false when the file holds fewer
// there or the read fails.
bool ReadAt(const ReadOnlyFile& file, int64_t offset, char* buffer, size_t size);
void CloseReadOnly(ReadOnlyFile& file);

// The size of a regular file (symbolic links followed).
int FileSizeOf(std::string_view path, int64_t& size);
// The permission bits (0777) of a file.
int FileModeOf(std::string_view path, unsigned& mode);
// A new file holding `bytes` that only its owner may read and write (0600),
// made only when nothing of that name exists (EEXIST otherwise): a secret
// key is never written over, nor written through a link.
int WriteNewPrivateFile(std::string_view path, std::string_view bytes);
// Removes a file (not a directory).
int RemoveFile(std::string_view path);
// Gives `from` the name `to` (replacing a file there); across file systems
// the file is copied and the original removed.
int MoveFile(std::string_view from, std::string_view to);
// A second name `to` for the file `from` where the file system allows,
// else a copy.
int LinkOrCopyFile(std::string_view from, std::string_view to);

// A directory held open, so that many files in it are made, linked and
// moved by their names alone, without its path looked up for each one.
struct DirectoryHandle {
  int fd = -1;
  std::string path;
  DirectoryHandle() = default;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  DirectoryHandle(DirectoryHandle&& other) noexcept;
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
  ~DirectoryHandle();
};
int OpenDirectory(DirectoryHandle& dir, std::string_view path);
// Anything named `name` in the directory (links not followed).
bool ExistsIn(const DirectoryHandle& dir, std::string_view name);
// The file `name` of `from` given the name `newName` in `to`, never over a
// file that is there (EEXIST); across file systems it is copied and the
// original removed.
int MoveFileBetween(const DirectoryHandle& from, std::string_view name, const DirectoryHandle& to,
                    std::string_view newName);
// A second name for a file of the directory where the file system allows,
// else a copy; EEXIST when the name is taken.
int LinkOrCopyFileIn(const DirectoryHandle& dir, std::string_view name, std::string_view newName);
// A new file holding `bytes` appears under `name` whole or not at all, so
// a program watching the directory never reads it half written; EEXIST
// (and nothing changed) when the name is taken.
int PutNewFileIn(const DirectoryHandle& dir, std::string_view name, std::string_view bytes);
int RemoveFileIn(const DirectoryHandle& dir, std::string_view name);

// An exclusive lock on a lock file of its own (made when missing), held
// until the object goes. The lock is the system's advisory one: it goes
// with the process however the process ends, so no stale lock is left.
struct HeldLock {
  int fd = -1;
  HeldLock() = default;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock();
};
// Waits (blocked, not polling) up to `timeoutMs` for the lock; ETIMEDOUT
// when another process holds it all that time.
int LockExclusive(HeldLock& lock, std::string_view path, int timeoutMs);
// The wait itself, on an open descriptor: an exclusive flock, waited for
// (blocked, not polling) up to `timeoutMs`; 0 when taken, ETIMEDOUT when
// another holds it all that time, else the system's reason (a file system
// without such locks).
int WaitForFlock(int fd, int timeoutMs);

}  // namespace platform
