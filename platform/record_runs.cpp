/*
 * Moves a run of records between a file and memory: the arguments are checked, the run's byte
 * range is locked, pread or pwrite repeats until all bytes are moved, and the range is unlocked
 * after success and failure alike. The positioned calls leave the descriptor's own offset alone.
 * Which kind of lock works is learnt from the first refusal and kept for the whole process.
 */
#include "platform/record_runs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// The same kind of lock the single-record operations take (open file
// description locks, classic POSIX locks where those are missing), so the
// two exclude each other.
bool ofdLocksWork = true;

// Blocks until the range is free, and starts again when a signal interrupts the wait. An EINVAL
// while open file description locks are in use switches to classic ones and tries again; a further
// EINVAL goes back as an error.
int SetRangeLock(int fd, short type, off_t start, off_t length) {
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
    // Where locking is not to be had, the transfer goes ahead without it.
    if (errno == ENOLCK || errno == EOPNOTSUPP) return kDosOk;
    return DosErrorFromErrno(errno);
  }
}

// While this RecordFile holds its whole-file lock, a range lock of its own
// would merge into it and the unlock would open a hole.
int LockRun(const RecordFile& file, short type, off_t start, off_t length) {
  if (file.fileLockDepth > 0) return kDosOk;
  return SetRangeLock(file.fd, type, start, length);
}

void UnlockRun(const RecordFile& file, off_t start, off_t length) {
  if (file.fileLockDepth > 0) return;
  SetRangeLock(file.fd, F_UNLCK, start, length);
}

bool RunArgumentsBad(const RecordFile& file, int32_t first, int32_t count) {
  return first < 0 || count < 0 || file.recordSize <= 0;
}

}  // namespace

int RecordReadRun(const RecordFile& file, int32_t first, int32_t count, uint8_t* out, int32_t& got) {
  got = 0;
  if (file.fd < 0) return kDosFileNotOpen;
  if (RunArgumentsBad(file, first, count)) return kDosShortRead;
  if (count == 0) return kDosOk;
  const off_t start = static_cast<off_t>(first) * file.recordSize;
  const size_t size = static_cast<size_t>(count) * static_cast<size_t>(file.recordSize);
  int result = LockRun(file, F_RDLCK, start, static_cast<off_t>(size));
  if (result != kDosOk) return result;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(file.fd, out + done, size - done, start + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = DosReadErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;  // end of the file
    done += static_cast<size_t>(n);
  }
  UnlockRun(file, start, static_cast<off_t>(size));
  // A record cut short is not counted: 250 bytes read of 100-byte records give 2, though the other
  // 50 bytes are in `out` too. This also holds after a read error.
  got = static_cast<int32_t>(done / static_cast<size_t>(file.recordSize));
  return result;
}

int RecordWriteRun(const RecordFile& file, int32_t first, int32_t count, const uint8_t* data) {
  if (file.fd < 0) return kDosFileNotOpen;
  // The sum is made in 64 bits because it can pass the int32_t range. The last record is what
  // counts: first 10 and count 5 test position 14.
  if (RunArgumentsBad(file, first, count) || first + static_cast<int64_t>(count) - 1 > kMaxRecordPosition)
    return kDosShortWrite;
  if (count == 0) return kDosOk;
  const off_t start = static_cast<off_t>(first) * file.recordSize;
  const size_t size = static_cast<size_t>(count) * static_cast<size_t>(file.recordSize);
  int result = LockRun(file, F_WRLCK, start, static_cast<off_t>(size));
  if (result != kDosOk) return result;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(file.fd, data + done, size - done, start + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = DosWriteErrorFromErrno(errno);
      break;
    }
    // A write that moves nothing would otherwise repeat forever.
    if (n == 0) {
      result = kDosShortWrite;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // After a failure, the bytes already written stay in the file.
  UnlockRun(file, start, static_cast<off_t>(size));
  return result;
}

}  // namespace platform
