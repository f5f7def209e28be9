/*
 * Creates, reads and removes small files so that two processes using one name do not undo each
 * other's work. Creation lets the kernel decide who gets the name. ReadSmallFile hands out a
 * FileIdentity with the text, and a caller that judges the text passes that identity to
 * RemoveIfStill, which compares it again before deleting.
 */
#include "platform/files/exclusive_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"

namespace platform {

namespace {

// The modification time is part of the identity because a file system may give a deleted file's
// inode number to the next file. Seconds and nanoseconds become one number: 5 s and 7 ns give
// 5000000007.
FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

}  // namespace

namespace {

int WriteWhole(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = FaultyWrite(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing ends the loop as a short write; trying again could go on forever.
    if (put <= 0) return put < 0 ? DosWriteErrorFromErrno(errno) : kDosShortWrite;
    done += static_cast<size_t>(put);
  }
  return kDosOk;
}

}  // namespace

int CreateFileExclusive(const std::string& linuxPath, std::string_view text) {
  // Written beside it and linked into place, so the file never exists
  // without its text (a process killed midway leaves only its temporary
  // file, which later writers remove).
  RemoveStaleTempFiles(linuxPath);
  std::string temp = TempPathFor(linuxPath);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd >= 0) {
    mode_t mask = umask(0);
    umask(mask);
    // mkostemp makes the file with mode 0600. This gives it the mode a plain open with 0666 would:
    // umask 022 leaves 0644.
    fchmod(fd, 0666 & ~mask);
    int result = WriteWhole(fd, text);
    close(fd);
    // link fails with EEXIST where rename would replace the existing file, so the name is tested
    // and taken in one step.
    if (result == kDosOk && FaultyLink(temp.c_str(), linuxPath.c_str()) != 0) {
      int err = errno;
      if (err == EEXIST) {
        result = kDosFileExists;
      } else if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS) {
        result = kDosInvalidFunction;  // no hard links here
      } else {
        result = DosOpenErrorFromErrno(err, linuxPath);
      }
    }
    unlink(temp.c_str());
    if (result != kDosInvalidFunction) return result;
  }
  // Reached when no temporary file could be made or hard links are refused. O_EXCL still keeps the
  // name exclusive, but here the file is visible before its text is complete.
  fd = open(linuxPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? kDosFileExists : DosOpenErrorFromErrno(errno, linuxPath);
  int result = WriteWhole(fd, text);
  close(fd);
  return result;
}

int ReadSmallFile(const std::string& linuxPath, size_t limit, std::string& text, FileIdentity& identity) {
  text.clear();
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the S_ISREG test then turns
  // it away.
  int fd = open(linuxPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return DosOpenErrorFromErrno(errno, linuxPath);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  identity = IdentityOf(st);
  text.resize(limit);
  ssize_t got;
  do got = read(fd, text.data(), limit);
  while (got < 0 && errno == EINTR);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  close(fd);
  return kDosOk;
}

bool RemoveIfStill(const std::string& linuxPath, const FileIdentity& identity) {
  std::string aside = linuxPath + ".stale." + std::to_string(getpid());
  if (rename(linuxPath.c_str(), aside.c_str()) != 0) return false;
  struct stat st;
  bool same = lstat(aside.c_str(), &st) == 0 && IdentityOf(st) == identity;
  if (!same) {
    // Someone's new lock: back into place unless yet another appeared.
    if (link(aside.c_str(), linuxPath.c_str()) != 0) {
      // The newer one stays; this one is gone with its holder's chance.
    }
  }
  unlink(aside.c_str());
  return same;
}

std::string ThisHostName() {
  char name[256] = {};
  // The last byte is held back from gethostname, so a name cut to fit still ends in a zero.
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

int ThisProcessId() { return static_cast<int>(getpid()); }

}  // namespace platform
