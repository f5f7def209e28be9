// DOS text files: a line reader for CR LF (and, where wanted, LF) line ends,
// and a whole-file writer that replaces its target in one rename.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"

namespace platform {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kWriteChunk = 64 * 1024;
constexpr size_t kCopyChunk = 14096;
constexpr char kCtrlZ = 26;

// Makes sure at least one unread byte is buffered, unless the file is done.
void FillReader(TextReader& r) {
  if (r.pos < r.buffer.size() || r.physicalEnd) return;
  // A small file in one read into a buffer of its size (and one byte more,
  // to see the end): a chunk's worth of zeroed memory, and the page faults
  // of touching it, on every small file would cost more than the reading.
  const size_t chunk = r.size > 0 ? std::min(kReadChunk, static_cast<size_t>(r.size) + 1) : kReadChunk;
  r.buffer.resize(chunk);
  r.pos = 0;
  for (;;) {
    ssize_t got = read(r.fd, r.buffer.data(), chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      if (r.error == 0) r.error = DosReadErrorFromErrno(errno);
      got = 0;
    }
    if (got == 0) r.physicalEnd = true;
    r.buffer.resize(static_cast<size_t>(got));
    return;
  }
}

// The next byte, or -1 at the end of the file (physical end or Ctrl-Z).
int PeekByte(TextReader& r) {
  if (r.ctrlZ) return -1;
  FillReader(r);
  if (r.pos >= r.buffer.size()) return -1;
  char c = r.buffer[r.pos];
  if (c == kCtrlZ) {
    r.ctrlZ = true;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

void SkipByte(TextReader& r) {
  ++r.pos;
  ++r.consumed;
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t put = FaultyWrite(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return DosWriteErrorFromErrno(errno);
    if (put == 0) return kDosShortWrite;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return kDosOk;
}

int FlushWriter(TextWriter& w) {
  if (w.fd < 0) return kDosFileNotOpen;
  if (!w.buffer.empty()) {
    int result = WriteAll(w.fd, w.buffer.data(), w.buffer.size());
    if (result != kDosOk && w.error == 0) w.error = result;
    w.buffer.clear();
  }
  return w.error;
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a write to `path` really replaces: the target of a symbolic link,
// so that a link into the BBS's directories stays a link. Only links that
// WriteRefusal lets through get here.
std::string RealTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string target = real;
  free(real);
  return target;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Temporary files of a write to `target` are ".NAME.fwPID.XXXXXX" beside
// it: the process id tells later writers whether the one that made it is
// still alive.
std::string TempPrefixFor(const std::string& target) {
  return DirName(target) + "/." + BaseName(target) + ".";
}

// A writer is taken for dead when its process is gone from this machine and
// the file has not changed for a while (another machine sharing the
// directory may have a process of that number), or in any case after an
// hour: no text file takes that long to write.
constexpr time_t kDeadWriterQuiet = 60;
constexpr time_t kAnyWriterQuiet = 3600;

bool StaleTemp(const std::string& suffix, const struct stat& st, time_t now) {
  time_t quiet = now - st.st_mtime;
  if (quiet >= kAnyWriterQuiet) return true;
  if (quiet < kDeadWriterQuiet) return false;
  // "fwPID.XXXXXX"; a name without a process id (an older version's) waits
  // for the hour.
  if (suffix.size() < 10 || suffix.compare(0, 2, "fw") != 0) return false;
  size_t dot = suffix.rfind('.');
  if (dot == std::string::npos || dot <= 2) return false;
  char* end = nullptr;
  long pid = std::strtol(suffix.c_str() + 2, &end, 10);
  if (end != suffix.c_str() + dot || pid <= 0) return false;
  return !ProcessAlive(static_cast<int>(pid));
}

}  // namespace

std::string TempPathFor(const std::string& target) {
  return TempPrefixFor(target) + "fw" + std::to_string(getpid()) + ".XXXXXX";
}

int RemoveStaleTempFiles(const std::string& target) {
  const std::string base = BaseName(target);
  const std::string prefix = "." + base + ".";
  DIR* dir = opendir(DirName(target).c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  time_t now = time(nullptr);
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() < prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string path = DirName(target) + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (StaleTemp(name.substr(prefix.size()), st, now) && unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

bool ProcessAlive(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

std::string WriteRefusal(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {};  // a new file
  if (S_ISLNK(st.st_mode)) {
    if (st.st_uid != geteuid() && st.st_uid != 0)
      return "a symbolic link owned by another user (uid " + std::to_string(st.st_uid) + ")";
    if (stat(path.c_str(), &st) != 0) return "a symbolic link to nothing";
    if (!S_ISREG(st.st_mode)) return "a symbolic link to something that is not a regular file";
    return {};
  }
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return {};
}

namespace {

// Opens a file (not a directory) for reading. The open does not wait (a
// FIFO with no writer), the reads then block as usual (a pipe, a slow disk).
int OpenForReading(std::string_view dosPath, int& fd, struct stat& st) {
  std::string path = ResolveDosPath(dosPath);
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return DosOpenErrorFromErrno(errno, path);
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    fd = -1;
    return kDosAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return kDosOk;
}

}  // namespace

int TextOpenRead(TextReader& reader, std::string_view dosPath, LineEnds ends) {
  reader = TextReader{};
  reader.ends = ends;
  int fd;
  struct stat st;
  if (int result = OpenForReading(dosPath, fd, st); result != kDosOk) return result;
  reader.fd = fd;
  reader.size = S_ISREG(st.st_mode) ? st.st_size : 0;
  return kDosOk;
}

namespace {

const char* FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string ShowRefusal(const std::string& linuxPath) {
  struct stat st;
  if (lstat(linuxPath.c_str(), &st) != 0) return {};  // missing
  if (S_ISREG(st.st_mode)) return {};
  if (!S_ISLNK(st.st_mode)) return FileKind(st.st_mode);
  if (stat(linuxPath.c_str(), &st) != 0) return "a symbolic link to nothing";
  if (S_ISREG(st.st_mode)) return {};
  return std::string("a symbolic link to ") + FileKind(st.st_mode);
}

int TextOpenShown(TextReader& reader, std::string_view dosPath, LineEnds ends, std::string& refusal) {
  // Judged before opening: opening a device can block (a terminal) or act
  // (a tape), and reading one may never end (/dev/zero).
  reader = TextReader{};
  refusal = ShowRefusal(ResolveDosPath(dosPath));
  if (!refusal.empty()) return kDosAccessDenied;
  if (int result = TextOpenRead(reader, dosPath, ends); result != kDosOk) return result;
  // Swapped for something else between the look and the open.
  struct stat st;
  if (fstat(reader.fd, &st) != 0) st.st_mode = 0;
  if (!S_ISREG(st.st_mode)) {
    refusal = FileKind(st.st_mode);
    TextClose(reader);
    return kDosAccessDenied;
  }
  return kDosOk;
}

int TextReadWhole(std::string_view dosPath, std::string& bytes) {
  bytes.clear();
  int fd;
  struct stat st;
  if (int result = OpenForReading(dosPath, fd, st); result != kDosOk) return result;
  int result = kDosOk;
  size_t have = 0;
  // Straight into the string: its size when known, growing for a pipe.
  bytes.resize(S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : kReadChunk);
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = DosReadErrorFromErrno(errno);
      break;
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  close(fd);
  return result;
}

bool TextEof(TextReader& reader) {
  if (reader.fd < 0) return true;
  return PeekByte(reader) < 0;
}

namespace {

// The bytes that end a run of a line's text, looked up for every byte of a
// file.
constexpr std::array<bool, 256> kEndsRun = [] {
  std::array<bool, 256> ends{};
  ends['\r'] = ends['\n'] = ends[static_cast<uint8_t>(kCtrlZ)] = true;
  return ends;
}();

bool EndsRun(char c) { return kEndsRun[static_cast<uint8_t>(c)]; }

// How many bytes from the front of a run of text stay within the line's
// limit, given the characters taken so far (counted on). In UTF-8 a byte
// 80h-BFh after the line's first character belongs to the one before it.
size_t KeptBytes(const char* run, size_t size, LineLimit limit, size_t& characters, bool& keeping) {
  if (limit == LineLimit::kBytes) {
    size_t keep = std::min(size, kMaxTextLine - std::min(characters, kMaxTextLine));
    characters += keep;
    return keep;
  }
  size_t kept = 0;
  for (size_t i = 0; i < size; ++i) {
    bool continues = (static_cast<uint8_t>(run[i]) & 0xC0) == 0x80 && characters > 0;
    if (!continues) {
      keeping = characters < kMaxTextLine;
      if (!keeping) break;  // the limit is reached: nothing later is kept
      ++characters;
    }
    if (keeping) kept = i + 1;
  }
  return kept;
}

}  // namespace

int TextReadLine(TextReader& reader, std::string& line, LineLimit limit) {
  line.clear();
  if (reader.fd < 0) return kDosFileNotOpen;
  size_t characters = 0;
  bool keeping = true;  // the character being read is within the limit
  for (;;) {
    if (!reader.ctrlZ) {
      // Bytes up to the next CR, LF or Ctrl-Z are taken from the buffer as
      // one run (those past the line's limit are dropped).
      FillReader(reader);
      const char* start = reader.buffer.data() + reader.pos;
      const char* end = reader.buffer.data() + reader.buffer.size();
      const char* stop = std::find_if(start, end, EndsRun);
      size_t run = static_cast<size_t>(stop - start);
      if (run > 0) {
        line.append(start, KeptBytes(start, run, limit, characters, keeping));
        reader.pos += run;
        reader.consumed += run;
        continue;
      }
    }
    int c = PeekByte(reader);
    if (c < 0) break;
    SkipByte(reader);
    if (c == '\r') {
      if (PeekByte(reader) == '\n') SkipByte(reader);
      break;
    }
    if (c == '\n' && reader.ends == LineEnds::kCrOrLf) break;
    bool continues = limit == LineLimit::kUtf8Characters && (c & 0xC0) == 0x80 && characters > 0;
    if (!continues) {
      keeping = characters < kMaxTextLine;
      if (keeping) ++characters;
    }
    if (keeping) line.push_back(static_cast<char>(c));
  }
  return reader.error;
}

void TextClose(TextReader& reader) {
  if (reader.fd >= 0) close(reader.fd);
  reader = TextReader{};
}

int TextCreate(TextWriter& writer, std::string_view dosPath) {
  writer = TextWriter{};
  std::string resolved = ResolveDosPath(dosPath);
  if (!WriteRefusal(resolved).empty()) return kDosAccessDenied;
  std::string target = RealTarget(resolved);
  if (target.empty()) return kDosPathNotFound;

  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists && access(target.c_str(), W_OK) != 0) return kDosAccessDenied;

  RemoveStaleTempFiles(target);
  std::string temp = TempPathFor(target);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) {
    // A writable file in a directory we may not add to (a BBS directory
    // owned by another user): rewrite it in place, as DOS did.
    fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return DosOpenErrorFromErrno(errno, target);
    writer.fd = fd;
    writer.targetPath = target;
    return kDosOk;
  }
  if (fd < 0) return DosOpenErrorFromErrno(errno, temp);
  fchmod(fd, exists ? (st.st_mode & 07777) : NewFileMode());

  writer.fd = fd;
  writer.targetPath = target;
  writer.tempPath = temp;
  return kDosOk;
}

int TextWrite(TextWriter& writer, std::string_view text) {
  if (writer.fd < 0) return kDosFileNotOpen;
  writer.buffer.append(text);
  if (writer.buffer.size() >= kWriteChunk) FlushWriter(writer);
  return writer.error;
}

int TextWriteLine(TextWriter& writer, std::string_view text) {
  int result = TextWrite(writer, text);
  return result != kDosOk ? result : TextWrite(writer, "\r\n");
}

int TextFlush(TextWriter& writer) { return FlushWriter(writer); }

int TextCommit(TextWriter& writer, CommitOnError onError) {
  if (writer.fd < 0) return kDosFileNotOpen;
  FlushWriter(writer);
  if (writer.sync && FaultyFsync(writer.fd) != 0 && writer.error == 0 && errno != EINVAL)
    writer.error = DosWriteErrorFromErrno(errno);
  if (close(writer.fd) != 0 && writer.error == 0) writer.error = DosWriteErrorFromErrno(errno);
  writer.fd = -1;

  int result = writer.error;
  if (writer.tempPath.empty()) {
    // Written in place: there is nothing to rename.
  } else if (result != kDosOk && onError == CommitOnError::kKeepOld) {
    unlink(writer.tempPath.c_str());
  } else if (FaultyRename(writer.tempPath.c_str(), writer.targetPath.c_str()) != 0) {
    if (result == kDosOk) result = DosErrorFromErrno(errno);
    unlink(writer.tempPath.c_str());
  }
  writer = TextWriter{};
  return result;
}

void TextAbandon(TextWriter& writer) {
  if (writer.fd >= 0) {
    close(writer.fd);
    if (!writer.tempPath.empty()) unlink(writer.tempPath.c_str());
  }
  writer = TextWriter{};
}

int DosKeepBackup(std::string_view dosPath, std::string_view backupDosPath) {
  std::string path = RealTarget(ResolveDosPath(dosPath));
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return DosOpenErrorFromErrno(errno, path);
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  std::string backup = ResolveDosPath(backupDosPath);
  // The second name goes on beside the backup and then over it, so an
  // older backup is there until the new one is.
  std::string temp = DirName(backup) + "/." + BaseName(backup) + ".link";
  unlink(temp.c_str());
  if (link(path.c_str(), temp.c_str()) == 0) {
    if (FaultyRename(temp.c_str(), backup.c_str()) == 0) return kDosOk;
    int result = DosErrorFromErrno(errno);
    unlink(temp.c_str());
    return result;
  }
  return CopyFileKeepTime(dosPath, backupDosPath);  // no hard links here
}

int CopyFileKeepTime(std::string_view sourceDosPath, std::string_view destDosPath) {
  std::string source = ResolveDosPath(sourceDosPath);
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return DosOpenErrorFromErrno(errno, source);
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return kDosAccessDenied;
  }

  TextWriter out;
  int result = TextCreate(out, destDosPath);
  if (result != kDosOk) {
    close(in);
    return result;
  }

  std::string chunk(kCopyChunk, '\0');
  for (;;) {
    ssize_t got = read(in, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      out.error = DosReadErrorFromErrno(errno);
      break;
    }
    if (got == 0) break;
    if (TextWrite(out, std::string_view(chunk.data(), static_cast<size_t>(got))) != kDosOk) break;
  }
  close(in);

  // The stamp goes on after the last write, which would move it again.
  FlushWriter(out);
  if (out.error == kDosOk) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (futimens(out.fd, times) != 0) out.error = DosErrorFromErrno(errno);
  }
  return TextCommit(out, CommitOnError::kKeepOld);
}

int AppendLogLine(const std::string& path, std::string_view line) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  std::string text(line);
  text += '\n';
  int err = 0;
  ssize_t put;
  do put = write(fd, text.data(), text.size());
  while (put < 0 && errno == EINTR);
  if (put < 0)
    err = errno;
  else if (static_cast<size_t>(put) != text.size())
    err = ENOSPC;
  close(fd);
  return err;
}

std::string SystemErrorText(int err) { return std::strerror(err); }

}  // namespace platform
