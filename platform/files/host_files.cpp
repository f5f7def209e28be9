/*
 * Wraps Linux file calls so that failures come back as errno values or false instead of exceptions
 * or a global errno. Path questions and plain copies go through std::filesystem, while reads,
 * writes, links and locks work on descriptors. The functions taking a DirectoryHandle work
 * relative to its open descriptor and turn to its stored path only when they must copy or rename
 * by full path. Publishing a new file and moving one without replacing try the strictest system
 * call first and step down to what the file system offers.
 */
#include "platform/files/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path PathOf(std::string_view path) { return fs::path(std::string(path)); }

int ErrnoOf(const std::error_code& ec) { return ec ? (ec.value() != 0 ? ec.value() : EIO) : 0; }

}  // namespace

// Dots are resolved in the text alone, without looking at symbolic links. The length test keeps
// "/" from losing its only character.
std::string AbsolutePath(std::string_view path) {
  std::error_code ec;
  fs::path full = fs::absolute(PathOf(path), ec);
  if (ec) return std::string(path);
  std::string text = full.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  return (PathOf(dir) / PathOf(name)).string();
}

std::string FileNameOf(std::string_view path) { return PathOf(path).filename().string(); }

std::string ParentOf(std::string_view path) { return PathOf(path).parent_path().string(); }

bool IsRegularFile(std::string_view path) {
  std::error_code ec;
  return fs::is_regular_file(PathOf(path), ec);
}

bool PathExists(std::string_view path) {
  std::error_code ec;
  return fs::exists(PathOf(path), ec);
}

std::vector<std::string> RegularFilesIn(std::string_view dir) {
  std::vector<std::string> files;
  std::error_code ec;
  // A directory that cannot be opened yields the end iterator, so the loop has no turns and the
  // list stays empty.
  for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(dir), ec)) {
    if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
  }
  return files;
}

int MakeDirectories(std::string_view dir) {
  std::error_code ec;
  fs::create_directories(PathOf(dir), ec);
  return ErrnoOf(ec);
}

int CopyFileReplacing(std::string_view from, std::string_view to) {
  std::error_code ec;
  fs::copy_file(PathOf(from), PathOf(to), fs::copy_options::overwrite_existing, ec);
  return ErrnoOf(ec);
}

// Reads until the end is reported rather than trusting a size asked beforehand, so a file that
// grows meanwhile is followed. After a failed read `bytes` still holds what came before it.
int ReadWholeFile(std::string_view path, std::string& bytes) {
  bytes.clear();
  int fd = open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      bytes.append(chunk, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      int err = errno;
      close(fd);
      return err;
    }
  }
  close(fd);
  return 0;
}

int WriteWholeFile(std::string_view path, std::string_view bytes) {
  int fd = open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, so EIO stands for it and the loop ends instead
      // of spinning.
      int err = n < 0 ? errno : EIO;
      close(fd);
      return err;
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at the close, so its result counts.
  return close(fd) == 0 ? 0 : errno;
}

ReadOnlyFile::~ReadOnlyFile() { CloseReadOnly(*this); }

// Whatever was open is closed first, so after a failure the object is simply closed. A directory
// opens without complaint for reading, which is why its type is checked here and not left to the
// first read.
int OpenReadOnly(ReadOnlyFile& file, std::string_view path) {
  CloseReadOnly(file);
  int fd = open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    int err = errno;
    close(fd);
    return err;
  }
  if (S_ISDIR(info.st_mode)) {
    close(fd);
    return EISDIR;
  }
  file.fd = fd;
  file.size = static_cast<int64_t>(info.st_size);
  return 0;
}

// pread leaves the descriptor's own position alone, so reads need no order. In a 100-byte file, 20
// bytes from offset 90 bring 10, then 0, and the answer is false with the buffer partly filled.
bool ReadAt(const ReadOnlyFile& file, int64_t offset, char* buffer, size_t size) {
  if (file.fd < 0 || offset < 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t n =
        pread(file.fd, buffer + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void CloseReadOnly(ReadOnlyFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.size = 0;
}

int FileSizeOf(std::string_view path, int64_t& size) {
  struct stat info {};
  if (stat(std::string(path).c_str(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  size = static_cast<int64_t>(info.st_size);
  return 0;
}

// The mask lets the set-user-id, set-group-id and sticky bits through too: 04755 comes back as
// 04755.
int FileModeOf(std::string_view path, unsigned& mode) {
  struct stat info {};
  if (stat(std::string(path).c_str(), &info) != 0) return errno;
  mode = static_cast<unsigned>(info.st_mode & 07777);
  return 0;
}

int WriteNewPrivateFile(std::string_view path, std::string_view bytes) {
  std::string name(path);
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  // The mode is set again: a umask never loosens it, but it is checked here
  // rather than assumed.
  int err = fchmod(fd, 0600) == 0 ? 0 : errno;
  size_t done = 0;
  while (err == 0 && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Each step runs only while err is 0, so the first failure is the one reported. A file that
  // could not be finished is unlinked below, leaving the name free for another try.
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) unlink(name.c_str());
  return err;
}

int RemoveFile(std::string_view path) { return unlink(std::string(path).c_str()) == 0 ? 0 : errno; }

int MoveFile(std::string_view from, std::string_view to) {
  std::string source(from);
  std::string target(to);
  if (rename(source.c_str(), target.c_str()) == 0) return 0;
  // Only EXDEV leads to a copy. If the original then cannot be removed, its error is returned and
  // both files remain.
  if (errno != EXDEV) return errno;
  if (int err = CopyFileReplacing(from, to); err != 0) return err;
  return RemoveFile(from);
}

int LinkOrCopyFile(std::string_view from, std::string_view to) {
  if (link(std::string(from).c_str(), std::string(to).c_str()) == 0) return 0;
  // A taken name must stop here, because the copy below would overwrite it.
  if (errno == EEXIST) return EEXIST;
  return CopyFileReplacing(from, to);
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : fd(other.fd), path(std::move(other.path)) {
  // Ownership passes with the descriptor; left in place, it would be closed twice.
  other.fd = -1;
}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) close(fd);
    fd = other.fd;
    path = std::move(other.path);
    other.fd = -1;
  }
  return *this;
}

DirectoryHandle::~DirectoryHandle() {
  if (fd >= 0) close(fd);
}

int OpenDirectory(DirectoryHandle& dir, std::string_view path) {
  int fd = open(std::string(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The old directory is given up only once the new one is open, so a failure leaves the handle as
  // it was.
  if (dir.fd >= 0) close(dir.fd);
  dir.fd = fd;
  dir.path = std::string(path);
  return 0;
}

bool ExistsIn(const DirectoryHandle& dir, std::string_view name) {
  struct stat info {};
  return fstatat(dir.fd, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int MoveFileBetween(const DirectoryHandle& from, std::string_view name, const DirectoryHandle& to,
                    std::string_view newName) {
  std::string source(name);
  std::string target(newName);
  if (renameat2(from.fd, source.c_str(), to.fd, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without the no-replace rename: a link never replaces
    // either, and the old name then goes.
    if (linkat(from.fd, source.c_str(), to.fd, target.c_str(), 0) == 0)
      return unlinkat(from.fd, source.c_str(), 0) == 0 ? 0 : errno;
    // Any other failure of the link falls through to the look-and-move below.
    if (errno == EEXIST) return EEXIST;
  } else if (err != EXDEV) {
    return err;
  }
  // Without links as well (a FAT file system), or onto another file
  // system: looked for first, then renamed or copied.
  if (ExistsIn(to, newName)) return EEXIST;
  // Works by full paths, so both handles' stored paths must still lead to their directories.
  return MoveFile(JoinPath(from.path, name), JoinPath(to.path, newName));
}

int LinkOrCopyFileIn(const DirectoryHandle& dir, std::string_view name, std::string_view newName) {
  if (linkat(dir.fd, std::string(name).c_str(), dir.fd, std::string(newName).c_str(), 0) == 0) return 0;
  // Where links are not supported the error may not be EEXIST even though the name is taken, so
  // the name is looked for before the replacing copy.
  if (errno == EEXIST || ExistsIn(dir, newName)) return EEXIST;
  return CopyFileReplacing(JoinPath(dir.path, name), JoinPath(dir.path, newName));
}

int RemoveFileIn(const DirectoryHandle& dir, std::string_view name) {
  return unlinkat(dir.fd, std::string(name).c_str(), 0) == 0 ? 0 : errno;
}

namespace {

int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

int PutNewFileIn(const DirectoryHandle& dir, std::string_view name, std::string_view bytes) {
  std::string target(name);
  // A file without a name until it is whole, then linked under its name.
  int fd = openat(dir.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    int err = WriteAll(fd, bytes);
    if (err == 0) {
      std::string self = "/proc/self/fd/" + std::to_string(fd);
      // Following the /proc link reaches the unnamed file itself; without the flag the link would
      // be the thing linked. linkat never replaces, so a taken name gives EEXIST.
      if (linkat(AT_FDCWD, self.c_str(), dir.fd, target.c_str(), AT_SYMLINK_FOLLOW) != 0) err = errno;
    }
    close(fd);
    // Without /proc the draft below still works.
    if (err != ENOENT) return err;
  }
  // A file system without unnamed files: a draft of its own name, linked.
  static std::atomic<unsigned> drafts{0};
  // The process number separates processes and the counter separates calls: "A.MSG" in process 412
  // with the counter at 2 drafts as "A.MSG.412-2.new".
  std::string draft = target + "." + std::to_string(getpid()) + "-" + std::to_string(drafts++) + ".new";
  fd = openat(dir.fd, draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = WriteAll(fd, bytes);
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && linkat(dir.fd, draft.c_str(), dir.fd, target.c_str(), 0) != 0) err = errno;
  // The draft name goes either way; after a successful link the file lives on under its target
  // name.
  unlinkat(dir.fd, draft.c_str(), 0);
  return err;
}

HeldLock::~HeldLock() {
  if (fd >= 0) close(fd);
  fd = -1;
}

namespace {
void IgnoreAlarm(int) {}
}  // namespace

int WaitForFlock(int fd, int timeoutMs) {
  // A free lock is taken here without touching timers or signal handling.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno != EWOULDBLOCK) return errno;
  // The wait blocks in flock; a one-shot timer aimed at this thread ends it
  // with EINTR when the time is up.
  struct sigaction quiet {};
  struct sigaction before {};
  // The handler does nothing but must exist: the default action would end the process, and an
  // ignored signal would not interrupt flock. Without SA_RESTART in the flags, flock returns EINTR
  // instead of resuming.
  quiet.sa_handler = IgnoreAlarm;
  sigemptyset(&quiet.sa_mask);
  sigaction(SIGALRM, &quiet, &before);
  timer_t timer{};
  struct sigevent event {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGALRM;
  event._sigev_un._tid = gettid();
  int err = 0;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
    err = errno;
  } else {
    struct itimerspec when {};
    when.it_value.tv_sec = timeoutMs / 1000;
    when.it_value.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    // An all-zero time would disarm the timer and leave the wait endless, so 0 ms becomes 1 ns.
    // 2500 ms is 2 s and 500000000 ns.
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    timer_settime(timer, 0, &when, nullptr);
    if (flock(fd, LOCK_EX) != 0) err = errno == EINTR ? ETIMEDOUT : errno;
    timer_delete(timer);
  }
  // Put back only after the timer is deleted, so that the alarm does not go off under the earlier
  // handling, which may end the process.
  sigaction(SIGALRM, &before, nullptr);
  return err;
}

int LockExclusive(HeldLock& lock, std::string_view path, int timeoutMs) {
  int fd = open(std::string(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  if (int err = WaitForFlock(fd, timeoutMs); err != 0) {
    close(fd);
    return err;
  }
  // The descriptor is handed over only once locked. `lock` should hold nothing before the call,
  // since its old value is overwritten, not closed.
  lock.fd = fd;
  return 0;
}

}  // namespace platform
