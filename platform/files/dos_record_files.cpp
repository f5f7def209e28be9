// Fixed-record files shared by several processes: whole-record reads and
// writes under advisory byte-range locks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"

namespace platform {

namespace {

// Open file description locks belong to the open file, not the process, so
// two opens of one file in one program keep each other out. Kernels or file
// systems without them get classic POSIX locks.
bool ofdLocksWork = true;

// Takes (or, with F_UNLCK, drops) a lock; waits while another holds it. A
// file system without lock support is used without locks, as DOS did.
int SetLock(int fd, short type, off_t start, off_t length) {
  for (;;) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    if (fcntl(fd, ofdLocksWork ? F_OFD_SETLKW : F_SETLKW, &lock) == 0) return kDosOk;
    if (errno == EINTR) continue;
    if (errno == EINVAL && ofdLocksWork) {
      ofdLocksWork = false;
      continue;
    }
    if (errno == ENOLCK || errno == EOPNOTSUPP) return kDosOk;
    return DosErrorFromErrno(errno);
  }
}

// The locks of a run of records, less the records this RecordFile holds
// already: the run's records before the held ones and after them, each
// piece locked by itself (a lock over the held ones would merge with the
// hold, and its unlock punch a hole into it).
struct RunLock {
  off_t start[2] = {0, 0};
  off_t length[2] = {0, 0};
  int pieces = 0;
};

RunLock PiecesOutsideHold(const RecordFile& f, int32_t first, int32_t count) {
  RunLock run;
  if (f.fileLockDepth > 0) return run;
  const int64_t end = static_cast<int64_t>(first) + count;
  int64_t heldFrom = end, heldTo = end;  // none: an empty span at the end
  if (f.heldFirst >= 0) {
    heldFrom = f.heldFirst;
    heldTo = f.heldCount == 0 ? INT64_MAX : static_cast<int64_t>(f.heldFirst) + f.heldCount;
  }
  auto add = [&](int64_t from, int64_t to) {
    if (from >= to) return;
    run.start[run.pieces] = static_cast<off_t>(from) * f.recordSize;
    run.length[run.pieces] = static_cast<off_t>(to - from) * f.recordSize;
    ++run.pieces;
  };
  add(first, std::min(end, heldFrom));
  add(std::max<int64_t>(first, heldTo), end);
  return run;
}

void UnlockRun(const RecordFile& f, const RunLock& run) {
  for (int i = 0; i < run.pieces; ++i) SetLock(f.fd, F_UNLCK, run.start[i], run.length[i]);
}

int LockRun(const RecordFile& f, short type, const RunLock& run) {
  for (int i = 0; i < run.pieces; ++i) {
    int result = SetLock(f.fd, type, run.start[i], run.length[i]);
    if (result == kDosOk) continue;
    RunLock taken = run;
    taken.pieces = i;
    UnlockRun(f, taken);
    return result;
  }
  return kDosOk;
}

// The lock of one record, skipped where this RecordFile holds it already.
int LockRecord(const RecordFile& f, int32_t n, short type) {
  return LockRun(f, type, PiecesOutsideHold(f, n, 1));
}

void UnlockRecord(const RecordFile& f, int32_t n) { UnlockRun(f, PiecesOutsideHold(f, n, 1)); }

int ReadAt(int fd, uint8_t* data, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t got = pread(fd, data, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return DosReadErrorFromErrno(errno);
    if (got == 0) return kDosShortRead;
    data += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return kDosOk;
}

int WriteAt(int fd, const uint8_t* data, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t put = FaultyPwrite(fd, data, size, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return DosWriteErrorFromErrno(errno);
    if (put == 0) return kDosShortWrite;
    data += put;
    size -= static_cast<size_t>(put);
    offset += put;
  }
  return kDosOk;
}

// Notes which file `fd` is, for telling later whether the path still names it.
void NoteIdentity(RecordFile& file) {
  struct stat st;
  if (fstat(file.fd, &st) != 0) st = {};
  file.device = static_cast<uint64_t>(st.st_dev);
  file.inode = static_cast<uint64_t>(st.st_ino);
}

// Writes `count` records taken in the order `order` gives (records +
// order[i] * size) from `offset` on, gathered a megabyte at a time into
// one buffer: a well-shuffled bank is thousands of scattered records, and a
// write of each, or a gathered write of as many pieces, costs far more.
int WriteInOrderAt(int fd, const uint8_t* records, const int32_t* order, int32_t count, size_t size,
                   off_t offset) {
  const int32_t perRun = static_cast<int32_t>(std::max<size_t>(1, (size_t{1} << 20) / size));
  std::vector<uint8_t> run(static_cast<size_t>(std::min(perRun, count)) * size);
  for (int32_t done = 0; done < count;) {
    const int32_t take = std::min(perRun, count - done);
    for (int32_t i = 0; i < take; ++i) {
      const uint8_t* record = records + static_cast<size_t>(order[done + i]) * size;
      std::copy(record, record + size, run.data() + static_cast<size_t>(i) * size);
    }
    int result = WriteAt(fd, run.data(), static_cast<size_t>(take) * size, offset);
    if (result != kDosOk) return result;
    offset += static_cast<off_t>(static_cast<size_t>(take) * size);
    done += take;
  }
  return kDosOk;
}

// Opens `path` for reading and writing; only regular files count as record
// files (a directory or a device is refused rather than read).
int OpenRegular(const std::string& path, int& fd) {
  fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return DosOpenErrorFromErrno(errno, path);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    fd = -1;
    return kDosAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return kDosOk;
}

// Puts a new file holding only `placeholder` at `path` in one step (written
// beside it, then linked into place), so no other process ever sees the new
// file without its record 0. Returns kDosFileExists when the file is there.
int PlaceNewFile(const std::string& path, const uint8_t* placeholder, int32_t size) {
  RemoveStaleTempFiles(path);
  std::string temp = TempPathFor(path);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return DosOpenErrorFromErrno(errno, path);
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  int result = WriteAt(fd, placeholder, static_cast<size_t>(size), 0);
  if (result == kDosOk && FaultyFsync(fd) != 0 && errno != EINVAL) result = DosWriteErrorFromErrno(errno);
  close(fd);
  if (result == kDosOk && FaultyLink(temp.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) {
      result = kDosFileExists;
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
      // No hard links here: an exclusive create, then the record.
      result = kDosInvalidFunction;
    } else {
      result = DosOpenErrorFromErrno(errno, path);
    }
  }
  unlink(temp.c_str());
  if (result != kDosInvalidFunction) return result;

  fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? kDosFileExists : DosOpenErrorFromErrno(errno, path);
  result = SetLock(fd, F_WRLCK, 0, 0);
  if (result == kDosOk) result = WriteAt(fd, placeholder, static_cast<size_t>(size), 0);
  close(fd);
  return result;
}

}  // namespace

int RecordOpen(RecordFile& file, std::string_view dosPath, int32_t recordSize) {
  file = RecordFile{};
  if (recordSize <= 0) return kDosInvalidFunction;
  std::string path = ResolveDosPath(dosPath);
  if (!WriteRefusal(path).empty()) return kDosAccessDenied;
  int fd;
  int result = OpenRegular(path, fd);
  if (result != kDosOk) return result;
  file.fd = fd;
  file.recordSize = recordSize;
  file.path = path;
  NoteIdentity(file);
  return kDosOk;
}

int RecordCreate(RecordFile& file, std::string_view dosPath, int32_t recordSize, const uint8_t* placeholder,
                 bool* created) {
  file = RecordFile{};
  if (created) *created = false;
  if (recordSize <= 0) return kDosInvalidFunction;
  std::string path = ResolveDosPath(dosPath);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    int result = PlaceNewFile(path, placeholder, recordSize);
    if (result == kDosOk && created) *created = true;
    if (result != kDosOk && result != kDosFileExists) return result;
  }
  return RecordOpen(file, path, recordSize);
}

void RecordClose(RecordFile& file) {
  if (file.fd >= 0) close(file.fd);
  file = RecordFile{};
}

bool RecordIsOpen(const RecordFile& file) { return file.fd >= 0; }

int RecordCount(const RecordFile& file, int32_t& count) {
  count = 0;
  if (file.fd < 0) return kDosFileNotOpen;
  struct stat st;
  if (fstat(file.fd, &st) != 0) return DosErrorFromErrno(errno);
  off_t records = st.st_size / file.recordSize;
  count = records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
  return kDosOk;
}

int RecordTrailingBytes(const RecordFile& file, int32_t& bytes) {
  bytes = 0;
  if (file.fd < 0) return kDosFileNotOpen;
  struct stat st;
  if (fstat(file.fd, &st) != 0) return DosErrorFromErrno(errno);
  bytes = static_cast<int32_t>(st.st_size % file.recordSize);
  return kDosOk;
}

int RecordRead(const RecordFile& file, int32_t n, uint8_t* record) {
  if (file.fd < 0) return kDosFileNotOpen;
  if (n < 0) return kDosShortRead;
  int result = LockRecord(file, n, F_RDLCK);
  if (result != kDosOk) return result;
  result =
      ReadAt(file.fd, record, static_cast<size_t>(file.recordSize), static_cast<off_t>(n) * file.recordSize);
  UnlockRecord(file, n);
  return result;
}

int RecordReadMany(const RecordFile& file, int32_t first, int32_t count, uint8_t* records, int32_t& got) {
  got = 0;
  if (file.fd < 0) return kDosFileNotOpen;
  if (first < 0 || count < 0) return kDosShortRead;
  if (count == 0) return kDosOk;
  const off_t start = static_cast<off_t>(first) * file.recordSize;
  const off_t length = static_cast<off_t>(count) * file.recordSize;
  const RunLock run = PiecesOutsideHold(file, first, count);
  int result = LockRun(file, F_RDLCK, run);
  if (result != kDosOk) return result;
  size_t total = 0;
  while (total < static_cast<size_t>(length)) {
    ssize_t n = pread(file.fd, records + total, static_cast<size_t>(length) - total,
                      start + static_cast<off_t>(total));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = DosReadErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  UnlockRun(file, run);
  got = static_cast<int32_t>(total / static_cast<size_t>(file.recordSize));
  return result;
}

int RecordWriteMany(const RecordFile& file, int32_t first, int32_t count, const uint8_t* records) {
  if (file.fd < 0) return kDosFileNotOpen;
  if (first < 0 || count < 0 || first + static_cast<int64_t>(count) - 1 > kMaxRecordPosition)
    return kDosShortWrite;
  if (count == 0) return kDosOk;
  const off_t start = static_cast<off_t>(first) * file.recordSize;
  const off_t length = static_cast<off_t>(count) * file.recordSize;
  const RunLock run = PiecesOutsideHold(file, first, count);
  int result = LockRun(file, F_WRLCK, run);
  if (result != kDosOk) return result;
  result = WriteAt(file.fd, records, static_cast<size_t>(length), start);
  UnlockRun(file, run);
  return result;
}

int RecordWriteInOrder(const RecordFile& file, int32_t first, int32_t count, const uint8_t* records,
                       const int32_t* order) {
  if (file.fd < 0) return kDosFileNotOpen;
  if (first < 0 || count < 0 || first + static_cast<int64_t>(count) - 1 > kMaxRecordPosition)
    return kDosShortWrite;
  if (count == 0) return kDosOk;
  const off_t start = static_cast<off_t>(first) * file.recordSize;
  const RunLock run = PiecesOutsideHold(file, first, count);
  int result = LockRun(file, F_WRLCK, run);
  if (result != kDosOk) return result;
  result = WriteInOrderAt(file.fd, records, order, count, static_cast<size_t>(file.recordSize), start);
  UnlockRun(file, run);
  return result;
}

int RecordWrite(const RecordFile& file, int32_t n, const uint8_t* record) {
  if (file.fd < 0) return kDosFileNotOpen;
  if (n < 0 || n > kMaxRecordPosition) return kDosShortWrite;
  int result = LockRecord(file, n, F_WRLCK);
  if (result != kDosOk) return result;
  result =
      WriteAt(file.fd, record, static_cast<size_t>(file.recordSize), static_cast<off_t>(n) * file.recordSize);
  UnlockRecord(file, n);
  return result;
}

int RecordAppend(RecordFile& file, uint8_t* record, int32_t& position,
                 void (*stamp)(uint8_t* record, int32_t position)) {
  position = -1;
  if (file.fd < 0) return kDosFileNotOpen;
  const bool holdsEnd = file.fileLockDepth > 0 || (file.heldFirst >= 0 && file.heldCount == 0);
  if (!holdsEnd && file.heldFirst >= 0) return kDosInvalidFunction;  // a record held, not the end
  int32_t count;
  int result = holdsEnd ? RecordCount(file, count) : RecordHoldEnd(file, count);
  if (result != kDosOk) return result;
  if (count > kMaxRecordPosition) result = kDosShortWrite;
  struct stat before;
  if (result == kDosOk && fstat(file.fd, &before) != 0) result = DosErrorFromErrno(errno);
  if (result == kDosOk) {
    if (stamp) stamp(record, count);
    result = RecordWrite(file, count, record);
    if (result == kDosOk) {
      position = count;
    } else {
      // A full disk may have taken part of the record: the file goes back to
      // its old length, so it never ends in a torn record.
      if (ftruncate(file.fd, before.st_size) != 0) {
      }
    }
  }
  int released = holdsEnd ? kDosOk : RecordRelease(file);
  return result != kDosOk ? result : released;
}

int RecordTruncate(RecordFile& file, int32_t count) {
  if (file.fd < 0) return kDosFileNotOpen;
  if (count < 0) return kDosInvalidFunction;
  int result = RecordLockFile(file);
  if (result != kDosOk) return result;
  struct stat st;
  off_t keep = static_cast<off_t>(count) * file.recordSize;
  if (fstat(file.fd, &st) != 0) {
    result = DosErrorFromErrno(errno);
  } else if (st.st_size > keep && ftruncate(file.fd, keep) != 0) {
    result = DosWriteErrorFromErrno(errno);
  }
  int unlocked = RecordUnlockFile(file);
  return result != kDosOk ? result : unlocked;
}

int RecordReplaceBegin(RecordFile& file, RecordReplacement& replacement) {
  replacement = RecordReplacement{};
  if (file.fd < 0) return kDosFileNotOpen;
  // A link into the BBS's directories stays a link: its target is replaced.
  replacement.target = file.path;
  if (char* real = realpath(file.path.c_str(), nullptr)) {
    replacement.target = real;
    free(real);
  }
  RemoveStaleTempFiles(replacement.target);
  std::string temp = TempPathFor(replacement.target);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0 && errno != EACCES && errno != EPERM) return DosOpenErrorFromErrno(errno, temp);
  if (fd < 0) {
    // No new file may be made here: the records go over the old ones.
    int result = RecordLockFile(file);
    if (result != kDosOk) return result;
    replacement.fd = file.fd;
    replacement.inPlace = true;
    return kDosOk;
  }
  struct stat st;
  if (fstat(file.fd, &st) == 0) fchmod(fd, st.st_mode & 07777);
  replacement.fd = fd;
  replacement.temp = temp;
  return kDosOk;
}

int RecordReplaceWrite(const RecordFile& file, RecordReplacement& replacement, const uint8_t* records,
                       int32_t count) {
  if (replacement.fd < 0) return kDosFileNotOpen;
  if (count < 0 || replacement.records + count - 1 > kMaxRecordPosition) return kDosShortWrite;
  const size_t size = static_cast<size_t>(count) * static_cast<size_t>(file.recordSize);
  const off_t at = static_cast<off_t>(replacement.records) * file.recordSize;
  int result = WriteAt(replacement.fd, records, size, at);
  if (result == kDosOk) replacement.records += count;
  return result;
}

int RecordReplaceWriteInOrder(const RecordFile& file, RecordReplacement& replacement, const uint8_t* records,
                              const int32_t* order, int32_t count) {
  if (replacement.fd < 0) return kDosFileNotOpen;
  if (count < 0 || replacement.records + count - 1 > kMaxRecordPosition) return kDosShortWrite;
  const off_t at = static_cast<off_t>(replacement.records) * file.recordSize;
  int result =
      WriteInOrderAt(replacement.fd, records, order, count, static_cast<size_t>(file.recordSize), at);
  if (result == kDosOk) replacement.records += count;
  return result;
}

int RecordReplaceCommit(RecordFile& file, RecordReplacement& replacement) {
  if (replacement.fd < 0) return kDosFileNotOpen;
  int result = kDosOk;
  if (replacement.inPlace) {
    if (ftruncate(file.fd, static_cast<off_t>(replacement.records) * file.recordSize) != 0)
      result = DosWriteErrorFromErrno(errno);
    int unlocked = RecordUnlockFile(file);
    replacement = RecordReplacement{};
    return result != kDosOk ? result : unlocked;
  }
  // The new file is nobody's until the rename; it carries the whole-file
  // lock from its first moment, so no other process slips in between.
  if (file.fileLockDepth > 0) result = SetLock(replacement.fd, F_WRLCK, 0, 0);
  if (result == kDosOk && FaultyRename(replacement.temp.c_str(), replacement.target.c_str()) != 0)
    result = DosErrorFromErrno(errno);
  if (result != kDosOk) {
    RecordReplaceAbandon(file, replacement);
    return result;
  }
  close(file.fd);
  file.fd = replacement.fd;
  NoteIdentity(file);
  replacement = RecordReplacement{};
  return kDosOk;
}

void RecordReplaceAbandon(RecordFile& file, RecordReplacement& replacement) {
  if (replacement.inPlace) {
    // Abandoning follows a failure, and that failure is the one reported.
    static_cast<void>(RecordUnlockFile(file));
  } else if (replacement.fd >= 0) {
    close(replacement.fd);
    unlink(replacement.temp.c_str());
  }
  replacement = RecordReplacement{};
}

int RecordReplaceAll(RecordFile& file, const uint8_t* records, int32_t count) {
  RecordReplacement replacement;
  int result = RecordReplaceBegin(file, replacement);
  if (result != kDosOk) return result;
  result = RecordReplaceWrite(file, replacement, records, count);
  if (result != kDosOk) {
    RecordReplaceAbandon(file, replacement);
    return result;
  }
  return RecordReplaceCommit(file, replacement);
}

namespace {

// True when the file's path names another file than the one held open: a
// whole new file (an import's new bank) was renamed over it meanwhile.
bool ReplacedSinceOpen(const RecordFile& file) {
  struct stat named;
  if (file.path.empty() || stat(file.path.c_str(), &named) != 0) return false;
  return static_cast<uint64_t>(named.st_ino) != file.inode ||
         static_cast<uint64_t>(named.st_dev) != file.device;
}

// Opens the file now at the path in place of the one held. A replacement
// that cannot be opened (or may not be written) leaves the old one held.
bool FollowReplacement(RecordFile& file) {
  int fd;
  if (!WriteRefusal(file.path).empty() || OpenRegular(file.path, fd) != kDosOk) return false;
  close(file.fd);  // gives back the lock on the old file with it
  file.fd = fd;
  NoteIdentity(file);
  return true;
}

// The exclusive lock of `length` bytes from `start` (0: to the end), on the
// file now at the path. A writer that replaces the file whole holds its lock
// until the rename, so whoever waited for the lock wakes on the old file: it
// follows the path to the new one and locks that, and nothing it writes
// under the lock is lost in a file nobody reads any more.
int LockFollowing(RecordFile& file, off_t start, off_t length) {
  constexpr int kMaxFollows = 8;
  for (int follows = 0;; ++follows) {
    int result = SetLock(file.fd, F_WRLCK, start, length);
    if (result != kDosOk) return result;
    if (follows == kMaxFollows || !ReplacedSinceOpen(file) || !FollowReplacement(file)) return kDosOk;
  }
}

}  // namespace

int RecordLockFile(RecordFile& file) {
  if (file.fd < 0) return kDosFileNotOpen;
  // The file lock would merge with a hold's lock, and following a replaced
  // file would drop it.
  if (file.fileLockDepth == 0 && file.heldFirst >= 0) return kDosInvalidFunction;
  if (file.fileLockDepth == 0) {
    int result = LockFollowing(file, 0, 0);
    if (result != kDosOk) return result;
  }
  ++file.fileLockDepth;
  return kDosOk;
}

int RecordUnlockFile(RecordFile& file) {
  if (file.fd < 0) return kDosFileNotOpen;
  if (file.fileLockDepth == 0) return kDosOk;
  if (--file.fileLockDepth == 0) return SetLock(file.fd, F_UNLCK, 0, 0);
  return kDosOk;
}

int RecordHold(RecordFile& file, int32_t n) {
  if (file.fd < 0) return kDosFileNotOpen;
  if (n < 0 || n > kMaxRecordPosition || file.heldFirst >= 0) return kDosInvalidFunction;
  if (file.fileLockDepth == 0) {
    int result = LockFollowing(file, static_cast<off_t>(n) * file.recordSize, file.recordSize);
    if (result != kDosOk) return result;
  }
  file.heldFirst = n;
  file.heldCount = 1;
  return kDosOk;
}

int RecordHoldEnd(RecordFile& file, int32_t& count) {
  count = 0;
  if (file.fd < 0) return kDosFileNotOpen;
  if (file.heldFirst >= 0) return kDosInvalidFunction;
  int result = RecordCount(file, count);
  if (result != kDosOk || file.fileLockDepth > 0) {
    if (result == kDosOk) file.heldFirst = count;
    return result;
  }
  for (;;) {
    // Another node may append (or the utility cut the file) between the
    // count and the lock: the lock then lies off the end, and is taken again
    // where the end is now. Each round waits for the one who moved it.
    const off_t end = static_cast<off_t>(count) * file.recordSize;
    result = LockFollowing(file, end, 0);
    if (result != kDosOk) return result;
    int32_t now;
    result = RecordCount(file, now);
    if (result != kDosOk || now == count) break;
    SetLock(file.fd, F_UNLCK, end, 0);
    count = now;
  }
  if (result != kDosOk) {
    SetLock(file.fd, F_UNLCK, static_cast<off_t>(count) * file.recordSize, 0);
    return result;
  }
  file.heldFirst = count;
  file.heldCount = 0;
  return kDosOk;
}

int RecordRelease(RecordFile& file) {
  if (file.fd < 0) return kDosFileNotOpen;
  if (file.heldFirst < 0) return kDosOk;
  const off_t start = static_cast<off_t>(file.heldFirst) * file.recordSize;
  const off_t length = static_cast<off_t>(file.heldCount) * file.recordSize;
  file.heldFirst = -1;
  file.heldCount = 0;
  return file.fileLockDepth > 0 ? kDosOk : SetLock(file.fd, F_UNLCK, start, length);
}

}  // namespace platform
