#include "platform/files/exclusive_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "platform/files/host_files.h"
#include "platform/process/clock.h"

namespace platform {

namespace {

constexpr int kUnwatchedWaitMs = 20;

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

// The directory part of a path ("." for a bare name).
std::string DirectoryOf(const std::string& linuxPath) {
  const size_t slash = linuxPath.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : linuxPath.substr(0, slash);
}

}  // namespace

ReadyFile::~ReadyFile() {
  if (fd >= 0) close(fd);
}

void MakeReadyFile(ReadyFile& ready, const std::string& linuxPath, std::string_view text) {
  ready.text = text;
  ready.fd = open(DirectoryOf(linuxPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (ready.fd < 0) return;  // no unnamed files here: the named way at the put
  ready.error = WriteWhole(ready.fd, text);
}

namespace {

// CreateFileExclusive where no unnamed file can be had.
int CreateNamedExclusive(const std::string& linuxPath, std::string_view text) {
  // Written beside it and linked into place, so the file never exists
  // without its text (a process killed midway leaves only its temporary
  // file, which later writers remove).
  RemoveStaleTempFiles(linuxPath);
  std::string temp = TempPathFor(linuxPath);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd >= 0) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    int result = WriteWhole(fd, text);
    close(fd);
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
  fd = open(linuxPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? kDosFileExists : DosOpenErrorFromErrno(errno, linuxPath);
  int result = WriteWhole(fd, text);
  close(fd);
  return result;
}

}  // namespace

int PutReadyFile(ReadyFile& ready, const std::string& linuxPath) {
  if (ready.error != kDosOk) return ready.error;
  if (ready.fd >= 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(ready.fd);
    if (FaultyLinkat(AT_FDCWD, self.c_str(), AT_FDCWD, linuxPath.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      close(ready.fd);
      ready.fd = -1;
      return kDosOk;
    }
    const int err = errno;
    // Taken: the unnamed file is kept for the next try.
    if (err == EEXIST) return kDosFileExists;
    // No /proc, no links here, or the call unknown: the named way says.
    if (err != ENOENT && err != EPERM && err != EOPNOTSUPP && err != ENOSYS)
      return DosOpenErrorFromErrno(err, linuxPath);
    close(ready.fd);
    ready.fd = -1;
  }
  return CreateNamedExclusive(linuxPath, ready.text);
}

int CreateFileExclusive(const std::string& linuxPath, std::string_view text) {
  ReadyFile ready;
  MakeReadyFile(ready, linuxPath, text);
  return PutReadyFile(ready, linuxPath);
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

std::string TakeAsideIfStill(const std::string& linuxPath, const FileIdentity& identity) {
  std::string aside = linuxPath + ".stale." + std::to_string(getpid());
  if (rename(linuxPath.c_str(), aside.c_str()) != 0) return {};
  struct stat st;
  if (lstat(aside.c_str(), &st) == 0 && IdentityOf(st) == identity) return aside;
  // Someone's new lock: back into place unless yet another appeared.
  if (link(aside.c_str(), linuxPath.c_str()) != 0) {
    // The newer one stays; this one is gone with its holder's chance.
  }
  unlink(aside.c_str());
  return {};
}

void RemoveAside(const std::string& aside) {
  if (!aside.empty()) unlink(aside.c_str());
}

bool RemoveIfStill(const std::string& linuxPath, const FileIdentity& identity) {
  const std::string aside = TakeAsideIfStill(linuxPath, identity);
  RemoveAside(aside);
  return !aside.empty();
}

std::string NonRegularKind(const std::string& linuxPath, FileIdentity& identity) {
  struct stat st;
  if (lstat(linuxPath.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  identity = IdentityOf(st);
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISBLK(st.st_mode)) return "a block device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    return stat(linuxPath.c_str(), &target) == 0 ? "a symbolic link" : "a symbolic link to nothing";
  }
  return "not a regular file";
}

bool RemoveNonRegularIfStill(const std::string& linuxPath, const FileIdentity& identity) {
  struct stat st;
  if (lstat(linuxPath.c_str(), &st) != 0 || !(IdentityOf(st) == identity)) return false;
  // A directory goes only when empty (rmdir is atomic about that); nodes
  // never make one, so it cannot be a new lock in its place.
  if (S_ISDIR(st.st_mode)) return rmdir(linuxPath.c_str()) == 0;
  return RemoveIfStill(linuxPath, identity);
}

void WaitWhileNamePresent(const std::string& linuxPath, int ms) {
  if (ms <= 0) return;
  if (ClockSimulated()) {
    DelayMs(ms);
    return;
  }
  const int64_t deadline = ClockMillis() + ms;
  const size_t slash = linuxPath.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : linuxPath.substr(0, slash);
  const std::string base = slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0 ||
      inotify_add_watch(fd, dir.c_str(), IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
    // No watch to be had (inotify's limit of instances per user, say): a
    // short plain wait, the caller looking again after it.
    if (fd >= 0) close(fd);
    DelayMs(std::min(ms, kUnwatchedWaitMs));
    return;
  }
  // Watched from here on: a release after this look wakes the poll below.
  struct stat st;
  bool present = lstat(linuxPath.c_str(), &st) == 0;
  alignas(struct inotify_event) char events[4096];
  while (present) {
    const int64_t left = deadline - ClockMillis();
    if (left <= 0) break;
    struct pollfd ready = {fd, POLLIN, 0};
    int got = poll(&ready, 1, static_cast<int>(left));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    ssize_t length = read(fd, events, sizeof events);
    if (length <= 0) continue;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
      if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0 ||
          (event->len > 0 && base == event->name)) {
        present = false;
      }
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
  close(fd);
}

int JoinNameLine(int& fd, const std::string& linuxPath, int timeoutMs) {
  fd = open(DirectoryOf(linuxPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  if (ClockSimulated()) {
    // No real wait: another process's place is waited out in steps of the
    // simulated clock.
    const int64_t deadline = ClockMillis() + timeoutMs;
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno != EWOULDBLOCK) {
        err = errno;
        break;
      }
      const int64_t left = deadline - ClockMillis();
      if (left <= 0) {
        err = ETIMEDOUT;
        break;
      }
      DelayMs(static_cast<int>(std::min<int64_t>(kUnwatchedWaitMs, left)));
    }
  } else {
    err = WaitForFlock(fd, timeoutMs);
  }
  if (err != 0) {
    close(fd);
    fd = -1;
  }
  return err;
}

void LeaveNameLine(int& fd) {
  if (fd < 0) return;
  close(fd);  // the flock goes with the last descriptor of its opening
  fd = -1;
}

bool NamePresent(const std::string& linuxPath) {
  struct stat st;
  return lstat(linuxPath.c_str(), &st) == 0 || errno != ENOENT;
}

std::string ThisHostName() {
  char name[256] = {};
  // The last byte is held back from gethostname, so a name cut to fit still ends in a zero.
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

int ThisProcessId() { return static_cast<int>(getpid()); }

}  // namespace platform
