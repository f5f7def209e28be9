// DOS result codes from errno, and DOS-style paths.
#include "platform/files/dos_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/files/file_faults.h"
#include "platform/platform_reset.h"

namespace platform {

namespace {

// The errno behind the last code this layer made from one, for the log.
int g_lastErrno = 0;
// Kept together with g_lastErrno, so that LastErrnoFor can tell whether the stored errno belongs
// to the code it is asked about.
int g_lastErrnoCode = 0;

int Remember(int code, int err) {
  g_lastErrno = err;
  g_lastErrnoCode = code;
  return code;
}

// Several errno values share one code, so the mapping cannot be reversed; that is why Remember
// stores the original. EIO has no case here and ends as a general failure, unless the read or
// write variant catches it first.
int MapErrno(int err) {
  switch (err) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case ENOMEM:
      return kDosNotEnoughMemory;
    case ENODEV:
    case ENXIO:
      return kDosInvalidDrive;
    case EXDEV:
      return kDosNotSameDevice;
    case EBUSY:
      return kDosSharingViolation;
    case EDEADLK:
    case ENOLCK:
    case EAGAIN:
      return kDosLockViolation;
    case EEXIST:
      return kDosFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosShortWrite;  // DOS wrote less on a full disk
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
      return kDosInvalidFunction;
    default:
      return kDosGeneralFailure;
  }
}

}  // namespace

const char* DosErrorText(int code) {
  switch (code) {
    case kDosOk:
      return "no error";
    case kDosInvalidFunction:
      return "invalid function";
    case kDosFileNotFound:
      return "file not found";
    case kDosPathNotFound:
      return "path not found";
    case kDosTooManyOpenFiles:
      return "too many open files";
    case kDosAccessDenied:
      return "access denied";
    case kDosInvalidHandle:
      return "invalid file handle";
    case kDosNotEnoughMemory:
      return "not enough memory";
    case kDosInvalidDrive:
      return "invalid drive";
    case kDosNotSameDevice:
      return "not the same device";
    case kDosGeneralFailure:
      return "general failure";
    case kDosSharingViolation:
      return "sharing violation";
    case kDosLockViolation:
      return "lock violation";
    case kDosFileExists:
      return "file exists";
    case kDosShortRead:
      return "disk read error";
    case kDosShortWrite:
      return "disk write error";
    case kDosFileNotOpen:
      return "file not open";
    case kDosInvalidNumber:
      return "invalid numeric format";
    default:
      return "unknown error";
  }
}

int DosErrorFromErrno(int err) { return Remember(MapErrno(err), err); }

int DosReadErrorFromErrno(int err) {
  // Only EIO depends on the direction of the transfer; other values take the common mapping.
  return err == EIO ? Remember(kDosShortRead, err) : DosErrorFromErrno(err);
}

int DosWriteErrorFromErrno(int err) {
  return err == EIO ? Remember(kDosShortWrite, err) : DosErrorFromErrno(err);
}

// After a read failed with EIO, asking for code 100 returns EIO, while asking for code 5 returns
// 0. Just one pair is kept, so the question must come before the next mapping.
int LastErrnoFor(int code) { return code != kDosOk && code == g_lastErrnoCode ? g_lastErrno : 0; }

namespace {

// Follows links, so a link to a directory counts as one.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Looks at the name itself without following a link, so a link whose target is gone still counts
// as present.
bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// "a.dat" gives ".", "/a.dat" gives "/" and "/srv/a.dat" gives "/srv".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Changes a-z alone, whatever the locale; bytes above 127 must match exactly.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The entry of `dir` that equals `name` ignoring case; the first in byte
// order when several do, empty when none does.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  // A directory that cannot be opened looks the same to the caller as one without a match.
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    // The directory is listed in no fixed order, so the smallest name is kept to make the choice
    // repeatable: QUESTION.DAT wins over question.dat. The copy is needed because the next readdir
    // may overwrite the entry.
    if (SameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(d);
  return best;
}

std::string JoinPath(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (base.back() == '/') return base + name;
  return base + "/" + name;
}

}  // namespace

int DosOpenErrorFromErrno(int err, const std::string& linuxPath) {
  // ENOENT alone does not say whether the file or its directory is missing, so the directory is
  // checked separately.
  if (err == ENOENT && !IsDirectory(DirectoryOf(linuxPath))) return kDosPathNotFound;
  return DosErrorFromErrno(err);
}

std::string TranslateDosPath(std::string_view dosPath) {
  std::string path(dosPath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  bool hasDrive =
      path.size() >= 2 && path[1] == ':' && AsciiUpper(path[0]) >= 'A' && AsciiUpper(path[0]) <= 'Z';
  if (!hasDrive) return path;

  // What follows the colon may start with a slash (from the drive's root) or not (from its current
  // directory); the returns below treat the two differently.
  std::string rest = path.substr(2);
  std::string variable = std::string("FROTHWIT_DRIVE_") + AsciiUpper(path[0]);
  const char* root = std::getenv(variable.c_str());
  // An empty setting counts as none. A bare "C:" then becomes ".", since an empty path would name
  // nothing.
  if (root == nullptr || *root == '\0') return rest.empty() ? "." : rest;

  // Trailing slashes go, so that "/srv/bbs/" and "\X" join as "/srv/bbs/X"; a root of "/" keeps
  // its only one.
  std::string mapped = root;
  while (mapped.size() > 1 && mapped.back() == '/') mapped.pop_back();
  if (rest.empty()) return mapped;
  if (rest.front() == '/') return mapped == "/" ? rest : mapped + rest;
  return JoinPath(mapped, rest);
}

std::string ResolveDosPath(std::string_view dosPath) {
  std::string path = TranslateDosPath(dosPath);
  if (path.empty()) return path;

  std::vector<std::string> parts;
  size_t start = 0;
  // Splits at slashes and drops empty pieces, so "a//b" gives a and b. The last piece has no slash
  // after it and ends at the path's size, which moves start past the end and stops the loop.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }

  std::string resolved = path.front() == '/' ? "/" : "";
  // Below a missing directory nothing can be found, so the remaining components are appended
  // without searching the disk.
  bool looking = true;  // stops at the first component that exists nowhere
  for (const std::string& part : parts) {
    std::string exact = JoinPath(resolved, part);
    // An exact spelling wins over a case-insensitive match, so the directory is scanned only when
    // the exact name is absent.
    if (!looking || part == "." || part == ".." || PathExists(exact)) {
      resolved = exact;
      continue;
    }
    // An empty prefix means a relative path whose first component is looked up in the working
    // directory.
    std::string found = FindIgnoringCase(resolved.empty() ? "." : resolved, part);
    if (found.empty()) {
      looking = false;
      resolved = exact;
    } else {
      resolved = JoinPath(resolved, found);
    }
  }
  // Splitting lost a trailing slash; it is put back because it makes the system treat the name as
  // a directory.
  if (path.size() > 1 && path.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

bool DosFileExists(std::string_view dosPath) { return PathExists(ResolveDosPath(dosPath)); }

int DosDeleteFile(std::string_view dosPath) {
  std::string path = ResolveDosPath(dosPath);
  // The resolved path is passed on, so a missing file gives 2 and a missing directory 3.
  if (unlink(path.c_str()) != 0) return DosOpenErrorFromErrno(errno, path);
  return kDosOk;
}

// Forgets the remembered errno along with the fault plan, so neither carries over past a reset.
void reset_detail::ResetFileState() {
  g_lastErrno = 0;
  g_lastErrnoCode = 0;
  ClearFaultPlan();
}

}  // namespace platform

namespace platform {

namespace {

// The directory of a Linux path with every link resolved, and the name.
bool CanonicalPlace(const std::string& path, std::string& dir, std::string& name) {
  size_t slash = path.rfind('/');
  std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The parent is resolved rather than the whole path, because the file itself may not exist yet
  // and realpath would fail on it. The result is allocated by realpath and must be freed once
  // copied.
  char* real = realpath(parent.c_str(), nullptr);
  if (real == nullptr) return false;
  dir = real;
  free(real);
  // Upper case makes names differing only in the case of a-z compare equal: Top.ans and TOP.ANS
  // both become TOP.ANS.
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return true;
}

}  // namespace

bool WritableByOthers(std::string_view dosPath) {
  struct stat st;
  // Follows links, so the target's mode decides; a path that cannot be examined gives false.
  return stat(ResolveDosPath(dosPath).c_str(), &st) == 0 && (st.st_mode & S_IWOTH) != 0;
}

bool SameDosFile(std::string_view dosA, std::string_view dosB) {
  std::string a = ResolveDosPath(dosA), b = ResolveDosPath(dosB);
  struct stat sa, sb;
  bool hasA = stat(a.c_str(), &sa) == 0, hasB = stat(b.c_str(), &sb) == 0;
  // Inode numbers repeat across file systems, so the device must match too. When both exist this
  // answer is final: two files whose names differ only in case are different files here.
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::string dirA, nameA, dirB, nameB;
  // If either directory cannot be resolved, the paths count as different.
  return CanonicalPlace(a, dirA, nameA) && CanonicalPlace(b, dirB, nameB) && dirA == dirB && nameA == nameB;
}

}  // namespace platform
