// Local message sockets between programs of one user: the run directory
// they live in, listening with a dead program's socket replaced, accepting
// with the peer's credentials, connecting, and one message per send and
// receive (SOCK_SEQPACKET, so a message never arrives cut or joined).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The directory for the sockets: $FROTHWIT_RUN_DIR, else
// $XDG_RUNTIME_DIR/frothwit, else /tmp/frothwit-<uid> (empty variables
// count as unset).
std::string RunDirectoryPath();
// True when $FROTHWIT_RUN_DIR names the run directory (not empty).
bool RunDirectoryChosen();

// The run directories every user's doors use by default, as far as this
// process may read them (for root: all of them): /tmp/frothwit-<uid> and
// $XDG_RUNTIME_DIR/frothwit of each logged-in user (/run/user/<uid>), and
// /run/frothwit, where the shipped systemd units run their doors.
// Only directories that are there; in no particular order.
std::vector<std::string> DefaultRunDirectoriesOfAllUsers();

// The owner of a file or directory (links not followed); false when it
// cannot be looked at.
bool OwnerOf(const std::string& path, unsigned& uid);

// Makes the run directory (mode 0700) when it is missing, and tightens an
// own one that others could enter. Returns an empty text when it can be
// used, else why not: a symbolic link, not a directory, owned by another
// user, or the system's reason. With `create` false a missing directory is
// refused too ("no such directory").
std::string PrepareRunDirectory(const std::string& dir, bool create);

struct PeerCredentials {
  int pid = 0;
  unsigned uid = 0;
  unsigned gid = 0;
};

// This process's user and process id.
unsigned OwnUserId();
int ProcessId();
// The login name of a user id, or its number as text when it has none.
std::string UserNameOf(unsigned uid);

// Listens on a socket at `path` (non-blocking, closed on exec, mode 0600).
// A socket already there that nobody answers on (its program died) is
// replaced; a live one or a file of another kind is left alone. Returns
// the descriptor, or -1 with `reason` set.
int ListenLocalSocket(const std::string& path, std::string& reason);

// Takes one waiting connection (non-blocking, closed on exec) with its
// peer's credentials; -1 when none is waiting.
int AcceptLocalConnection(int listenFd, PeerCredentials& peer);

// How a connection attempt ended.
enum class ConnectResult {
  kConnected,
  kMissing,  // no socket file at the path
  kStale,    // a socket file nobody listens on
  kRefused,  // no access to it, or another failure (reason set)
};
// Connects to the socket at `path`; the descriptor is blocking and closed
// on exec.
ConnectResult ConnectLocalSocket(const std::string& path, int& fd, std::string& reason);

// The credentials of the program at the other end of a connection.
bool PeerOf(int fd, PeerCredentials& peer);

// Sends one message without blocking: kFull when the peer has not taken
// enough of the earlier ones for it to fit (nothing of it was sent).
enum class SendResult { kSent, kFull, kGone };
SendResult SendLocalMessage(int fd, std::string_view message);

// Receives one message without blocking, at most `maxBytes` of it (a
// longer one comes cut and `cut` is set). kNone when nothing is waiting,
// kGone when the peer closed or the connection failed.
enum class ReceiveResult { kMessage, kNone, kGone };
ReceiveResult ReceiveLocalMessage(int fd, std::string& message, size_t maxBytes, bool& cut);

// Waits up to timeoutMs for a descriptor to have input (or to hang up);
// true when it has. For programs that wait on one connection alone.
bool WaitReadable(int fd, int timeoutMs);

// The names in a directory that start with `prefix` and end with
// `suffix`, in no particular order; empty when it cannot be read.
std::vector<std::string> NamesInDirectory(const std::string& dir, std::string_view prefix,
                                          std::string_view suffix);

// Why a directory that is there cannot be listed (the system's reason);
// empty when it can be, or when it is missing.
std::string DirectoryListError(const std::string& dir);

// Closes a descriptor; -1 is ignored.
void CloseDescriptor(int fd);
// Removes a file, quietly.
void RemovePath(const std::string& path);

}  // namespace platform
