// Small files that mean something by existing (the node lock): made only if
// absent, read with their identity, and removed only while they are still
// the file that was judged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Creates `linuxPath` holding `text` only if nothing of that name exists
// (a symbolic link is not followed): 0, 80 when something is there, else
// the DOS code of the failure.
int CreateFileExclusive(const std::string& linuxPath, std::string_view text);

// CreateFileExclusive in two halves, for a name that may have to be waited
// for: the file written ahead, unseen (an unnamed file where the file
// system has them), then put under the name in one step, as often as it
// takes. PutReadyFile gives what CreateFileExclusive would.
struct ReadyFile {
  int fd = -1;    // the unnamed file; -1: none (the named way at the put)
  int error = 0;  // writing it failed: the put says so
  std::string text;
  ReadyFile() = default;
  ReadyFile(const ReadyFile&) = delete;
  ReadyFile& operator=(const ReadyFile&) = delete;
  ~ReadyFile();
};
void MakeReadyFile(ReadyFile& ready, const std::string& linuxPath, std::string_view text);
int PutReadyFile(ReadyFile& ready, const std::string& linuxPath);

// The first `limit` bytes of a regular file and which file it is; 2 when
// it is missing.
int ReadSmallFile(const std::string& linuxPath, size_t limit, std::string& text, FileIdentity& identity);

// Removes `linuxPath` if it is still the file `identity`. The file is moved
// aside first and checked there, so a new file another process put in its
// place meanwhile is put back instead of deleted. True when it was removed.
bool RemoveIfStill(const std::string& linuxPath, const FileIdentity& identity);
// RemoveIfStill in two steps: the name freed (the file moved aside and
// checked there, or put back), and the file that was moved aside removed
// later. TakeAsideIfStill returns the aside name when the file was the one
// judged, empty when it was not (or not there).
std::string TakeAsideIfStill(const std::string& linuxPath, const FileIdentity& identity);
void RemoveAside(const std::string& aside);

// What stands at `linuxPath` when it is not a regular file: "a directory",
// "a FIFO", "a character device", "a block device", "a socket", "a symbolic
// link" or "a symbolic link to nothing", with its identity (of the thing
// itself, a link not followed). Empty for a regular file or nothing there.
std::string NonRegularKind(const std::string& linuxPath, FileIdentity& identity);

// Removes what NonRegularKind found, if it is still that: the name of a
// FIFO, device, socket or link, or an empty directory. True when it went.
bool RemoveNonRegularIfStill(const std::string& linuxPath, const FileIdentity& identity);

// Waits up to `ms` while something is at `linuxPath`, waking as soon as it
// is removed or renamed away on this machine (a change made over a network
// share is seen when the time is up). Returns at once when nothing is
// there, and after at most 20 ms where no watch can be had. Under the
// simulated clock the time passes at once.
void WaitWhileNamePresent(const std::string& linuxPath, int ms);

// The line of this machine's processes waiting for the name `linuxPath`:
// an exclusive flock on the name's directory, taken before the name is
// tried and held until it is given up. A process in line sleeps in the
// kernel until the one before it leaves (the line goes with a process
// however it ends), so the processes that want the name one moment take it
// one after another instead of all trying it at each release. Waits up to
// `timeoutMs` (under the simulated clock the time passes at once): 0 with
// the line's descriptor in `fd`, ETIMEDOUT when another process held its
// place all that time, else the system's reason where the directory has no
// such line (a network share), `fd` then -1.
int JoinNameLine(int& fd, const std::string& linuxPath, int timeoutMs);
// Lets the next process in line go on; `fd` -1 is no line held.
void LeaveNameLine(int& fd);

// Whether anything is at `linuxPath` (a link not followed).
bool NamePresent(const std::string& linuxPath);

// This machine's name and this process's number, for a lock's holder line.
std::string ThisHostName();
int ThisProcessId();

}  // namespace platform
