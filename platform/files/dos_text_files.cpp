// DOS text files: a line reader for CR LF (and, where wanted, LF) line ends,
// and a whole-file writer that replaces its target in one rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
  r.buffer.resize(kReadChunk);
  r.pos = 0;
  for (;;) {
    ssize_t got = read(r.fd, r.buffer.data(), kReadChunk);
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
// so that a link into the BBS's directories stays a link.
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

}  // namespace

int TextOpenRead(TextReader& reader, std::string_view dosPath, LineEnds ends) {
  reader = TextReader{};
  reader.ends = ends;
  std::string path = ResolveDosPath(dosPath);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return DosOpenErrorFromErrno(errno, path);
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  // Reads of the file itself should block as usual (a pipe, a slow disk).
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  reader.fd = fd;
  reader.size = S_ISREG(st.st_mode) ? st.st_size : 0;
  return kDosOk;
}

bool TextEof(TextReader& reader) {
  if (reader.fd < 0) return true;
  return PeekByte(reader) < 0;
}

int TextReadLine(TextReader& reader, std::string& line) {
  line.clear();
  if (reader.fd < 0) return kDosFileNotOpen;
  for (;;) {
    int c = PeekByte(reader);
    if (c < 0) break;
    SkipByte(reader);
    if (c == '\r') {
      if (PeekByte(reader) == '\n') SkipByte(reader);
      break;
    }
    if (c == '\n' && reader.ends == LineEnds::kCrOrLf) break;
    if (line.size() < kMaxTextLine) line.push_back(static_cast<char>(c));
  }
  return reader.error;
}

void TextClose(TextReader& reader) {
  if (reader.fd >= 0) close(reader.fd);
  reader = TextReader{};
}

int TextCreate(TextWriter& writer, std::string_view dosPath) {
  writer = TextWriter{};
  std::string target = RealTarget(ResolveDosPath(dosPath));
  if (target.empty()) return kDosPathNotFound;

  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists && (S_ISDIR(st.st_mode) || access(target.c_str(), W_OK) != 0)) return kDosAccessDenied;

  std::string temp = DirName(target) + "/." + BaseName(target) + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) {
    // A writable file in a directory we may not add to (a BBS directory
    // owned by another user): rewrite it in place, as DOS did.
    fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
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
  TextWrite(writer, text);
  return TextWrite(writer, "\r\n");
}

int TextCommit(TextWriter& writer, CommitOnError onError) {
  if (writer.fd < 0) return kDosFileNotOpen;
  FlushWriter(writer);
  if (FaultyFsync(writer.fd) != 0 && writer.error == 0 && errno != EINVAL)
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
