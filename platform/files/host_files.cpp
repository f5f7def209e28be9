#include "platform/files/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path PathOf(std::string_view path) { return fs::path(std::string(path)); }

int ErrnoOf(const std::error_code& ec) { return ec ? (ec.value() != 0 ? ec.value() : EIO) : 0; }

}  // namespace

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
      int err = n < 0 ? errno : EIO;
      close(fd);
      return err;
    }
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 ? 0 : errno;
}

ReadOnlyFile::~ReadOnlyFile() { CloseReadOnly(*this); }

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

}  // namespace platform
