// Local message sockets (AF_UNIX, SOCK_SEQPACKET). Everything here is
// non-blocking on the listening side: a program that serves a socket must
// never wait for a client.
#include "platform/process/unix_socket.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

namespace {

std::string Reason(int err) { return strerror(err); }

std::string EnvText(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool FillAddress(const std::string& path, struct sockaddr_un& address, std::string& reason) {
  address = {};
  address.sun_family = AF_UNIX;
  // The path must leave room for its closing NUL: with Linux's 108-byte sun_path, 107 characters
  // fit and 108 are refused.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    reason = "the path is too long for a socket (" + std::to_string(sizeof address.sun_path - 1) +
             " characters at most)";
    return false;
  }
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int NewSocket() { return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0); }

// True when something accepts connections at the path now.
bool SomeoneListens(const struct sockaddr_un& address) {
  int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return true;  // cannot tell: leave the file alone
  int rc = connect(probe, reinterpret_cast<const struct sockaddr*>(&address), sizeof address);
  int err = errno;
  close(probe);
  // Only a refused connection or a vanished file shows that nobody listens; anything else, such as
  // EAGAIN from a full queue, counts as live, since a false answer lets the caller unlink the
  // file.
  return rc == 0 || (err != ECONNREFUSED && err != ENOENT);
}

int BindAndListen(int fd, const struct sockaddr_un& address) {
  // bind() creates the socket file, so the mask must be in place before it: 0777 less 077 is 0700,
  // and the chmod below then takes off the execute bit. The mask belongs to the whole process, so
  // it is put back straight away.
  mode_t old = umask(077);
  int rc = bind(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof address);
  int err = errno;
  umask(old);
  if (rc != 0) return err;
  chmod(address.sun_path, 0600);
  if (listen(fd, 8) != 0) return errno;
  return 0;
}

}  // namespace

std::string RunDirectoryPath() {
  std::string dir = EnvText("FROTHWIT_RUN_DIR");
  if (!dir.empty()) return dir;
  std::string runtime = EnvText("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return runtime + "/frothwit";
  return "/tmp/frothwit-" + std::to_string(getuid());
}

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsRealDirectory(const std::string& path) {
  // lstat() looks at the link itself, so a symbolic link to a directory does not count.
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<std::string> DefaultRunDirectoriesOfAllUsers() {
  std::vector<std::string> dirs;
  for (const std::string& name : NamesInDirectory("/tmp", "frothwit-", "")) {
    std::string path = "/tmp/" + name;
    // Nine is the length of "frothwit-": "frothwit-1000" leaves "1000" and passes, while
    // "frothwit-old" is skipped.
    if (AllDigits(std::string_view(name).substr(9)) && IsRealDirectory(path)) dirs.push_back(path);
  }
  for (const std::string& name : NamesInDirectory("/run/user", "", "")) {
    std::string path = "/run/user/" + name + "/frothwit";
    if (AllDigits(name) && IsRealDirectory(path)) dirs.push_back(path);
  }
  // The one the shipped systemd units give their doors.
  if (IsRealDirectory("/run/frothwit")) dirs.push_back("/run/frothwit");
  return dirs;
}

bool OwnerOf(const std::string& path, unsigned& uid) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  uid = info.st_uid;
  return true;
}

bool RunDirectoryChosen() { return !EnvText("FROTHWIT_RUN_DIR").empty(); }

std::string PrepareRunDirectory(const std::string& dir, bool create) {
  struct stat info {};
  if (lstat(dir.c_str(), &info) != 0) {
    if (errno != ENOENT) return Reason(errno);
    if (!create) return "no such directory";
    // EEXIST means another process made something here since the first lstat(); the second one
    // fetches what it is, so the checks below judge that too.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Reason(errno);
    if (lstat(dir.c_str(), &info) != 0) return Reason(errno);
  }
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "it is not a directory";
  if (info.st_uid != geteuid()) return "it belongs to user " + UserNameOf(info.st_uid) + ", not to this one";
  // Any group or other permission bit triggers this: 0755 & 077 leaves 055, so the mode is set to
  // 0700.
  if ((info.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return Reason(errno);
  return std::string();
}

unsigned OwnUserId() { return geteuid(); }

int ProcessId() { return getpid(); }

std::string UserNameOf(unsigned uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[1024];
  // getpwuid_r() returns 0 even when there is no such user, so found must be checked as well; an
  // entry too big for the buffer also ends as the number.
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->pw_name;
  return std::to_string(uid);
}

int ListenLocalSocket(const std::string& path, std::string& reason) {
  // The test of reason further down relies on this: text left over from the caller would turn a
  // successful replacement into EADDRINUSE.
  reason.clear();
  struct sockaddr_un address;
  if (!FillAddress(path, address, reason)) return -1;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    reason = Reason(errno);
    return -1;
  }
  int err = BindAndListen(fd, address);
  // bind() fails this way for an existing file of any kind. A file seen to be no socket is refused
  // first, then a socket that seems to have a listener; only what passes both is unlinked, and the
  // same descriptor, still unbound, is tried once more.
  if (err == EADDRINUSE) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && !S_ISSOCK(info.st_mode)) {
      reason = "a file that is not a socket is in the way";
    } else if (SomeoneListens(address)) {
      reason = "another program is listening on it";
    } else {
      unlink(path.c_str());  // a dead program's socket
      err = BindAndListen(fd, address);
      if (err != 0) reason = Reason(err);
    }
    if (!reason.empty()) err = EADDRINUSE;
  } else if (err != 0) {
    reason = Reason(err);
  }
  if (err != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int AcceptLocalConnection(int listenFd, PeerCredentials& peer) {
  for (;;) {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A connection without credentials is dropped and the next waiting one tried, so -1 comes only
    // from a failed accept4().
    if (PeerOf(fd, peer)) return fd;
    close(fd);  // no credentials: nobody we can trust
  }
}

ConnectResult ConnectLocalSocket(const std::string& path, int& fd, std::string& reason) {
  fd = -1;
  struct sockaddr_un address;
  if (!FillAddress(path, address, reason)) return ConnectResult::kRefused;
  int sock = NewSocket();
  if (sock < 0) {
    reason = Reason(errno);
    return ConnectResult::kRefused;
  }
  int rc;
  do {
    rc = connect(sock, reinterpret_cast<const struct sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    fd = sock;
    return ConnectResult::kConnected;
  }
  // close() may change errno, so it is saved first; the code then picks the result, telling a
  // missing file from a socket with no listener.
  int err = errno;
  close(sock);
  reason = Reason(err);
  if (err == ENOENT) return ConnectResult::kMissing;
  if (err == ECONNREFUSED) return ConnectResult::kStale;
  return ConnectResult::kRefused;
}

bool PeerOf(int fd, PeerCredentials& peer) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  // The kernel recorded these ids when the connection was set up, so they do not depend on
  // anything the peer sends. The caller's peer is written only on success.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) return false;
  peer.pid = cred.pid;
  peer.uid = cred.uid;
  peer.gid = cred.gid;
  return true;
}

SendResult SendLocalMessage(int fd, std::string_view message) {
  for (;;) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error, hence kGone, instead of a SIGPIPE that
    // would end the process by default.
    ssize_t n = send(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return SendResult::kSent;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) return SendResult::kFull;
    return SendResult::kGone;
  }
}

ReceiveResult ReceiveLocalMessage(int fd, std::string& message, size_t maxBytes, bool& cut) {
  message.resize(maxBytes);
  cut = false;
  for (;;) {
    struct iovec part {
      message.data(), maxBytes
    };
    struct msghdr header {};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    ssize_t n = recvmsg(fd, &header, MSG_DONTWAIT);
    if (n > 0) {
      message.resize(static_cast<size_t>(n));
      // The kernel drops the rest of a longer message: with maxBytes 100, one of 150 bytes gives
      // 100 and sets cut, and the next call starts at the next message.
      cut = (header.msg_flags & MSG_TRUNC) != 0;
      return ReceiveResult::kMessage;
    }
    message.clear();
    if (n == 0) {
      // Both an empty message and the peer's close read as nothing: only
      // the close also shows as a hang-up.
      struct pollfd watch {
        fd, POLLRDHUP, 0
      };
      if (poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR)))
        return ReceiveResult::kGone;
      return ReceiveResult::kMessage;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceiveResult::kNone;
    return ReceiveResult::kGone;
  }
}

// A timeout of 0 only looks and a negative one waits without limit; errors count as ready too, so
// the next receive tells what happened.
bool WaitReadable(int fd, int timeoutMs) {
  struct pollfd watch {
    fd, POLLIN, 0
  };
  int ready;
  do {
    ready = poll(&watch, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

std::vector<std::string> NamesInDirectory(const std::string& dir, std::string_view prefix,
                                          std::string_view suffix) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (struct dirent* entry = readdir(listing)) {
    std::string_view name = entry->d_name;
    // The length test keeps prefix and suffix from sharing characters: with "ab" and "bc" the name
    // "abc" is turned down. It also keeps the second substr() in range.
    if (name.size() >= prefix.size() + suffix.size() && name.substr(0, prefix.size()) == prefix &&
        name.substr(name.size() - suffix.size()) == suffix)
      names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

std::string DirectoryListError(const std::string& dir) {
  DIR* listing = opendir(dir.c_str());
  if (listing != nullptr) {
    closedir(listing);
    return std::string();
  }
  return errno == ENOENT ? std::string() : Reason(errno);
}

void CloseDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

// The result is ignored, so a path already gone does no harm; unlink() does not remove
// directories.
void RemovePath(const std::string& path) { unlink(path.c_str()); }

}  // namespace platform
