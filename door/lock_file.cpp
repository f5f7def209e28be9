/*
 * Guards a resource shared between nodes with a file that only one process can create. The creator
 * writes its process number and host into it, and a node that finds the file reads them to decide
 * whether to wait, take over or give up. Removal, by the owner or by a node taking over, goes
 * through the identity of the file just read, so that a newer lock under the same name is left
 * alone.
 */
#include "door/lock_file.h"

#include <cstdlib>

#include "common/sysop_log.h"
#include "door/door_console.h"
#include "door/door_context.h"
#include "platform/files/dos_files.h"
#include "platform/files/exclusive_files.h"
#include "platform/process/clock.h"

namespace {

constexpr char kLockLine[] = "Ostrand Software Door Lock File\r\n";
// The holder's line after it: "pid N on HOST". Nodes on this machine check
// whether the holder still runs; others can only go by the lock's age.
constexpr char kHolderPrefix[] = "pid ";
constexpr char kHolderHost[] = " on ";

struct Holder {
  bool known = false;  // the file names its holder
  int pid = 0;
  std::string host;
};

std::string LockText() {
  return std::string(kLockLine) + kHolderPrefix + std::to_string(platform::ThisProcessId()) + kHolderHost +
         platform::ThisHostName() + "\r\n";
}

// For "pid 812 on alpha" on the line after the heading, gives pid 812 and host "alpha". Without
// that line, with a number of 0 or less, or without " on " right after the number, the holder
// stays unknown.
Holder ParseHolder(const std::string& text) {
  Holder holder;
  size_t line = text.find("\r\n" + std::string(kHolderPrefix));
  if (line == std::string::npos) return holder;
  // Skips the CR LF (2) and the prefix without its closing zero byte (5 - 1 = 4), to the first
  // digit.
  size_t start = line + 2 + sizeof kHolderPrefix - 1;
  char* end = nullptr;
  long pid = std::strtol(text.c_str() + start, &end, 10);
  size_t at = static_cast<size_t>(end - text.c_str());
  if (pid <= 0 || text.compare(at, sizeof kHolderHost - 1, kHolderHost) != 0) return holder;
  at += sizeof kHolderHost - 1;
  size_t eol = text.find("\r\n", at);
  holder.known = true;
  holder.pid = static_cast<int>(pid);
  holder.host = text.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
  return holder;
}

bool HolderOnThisMachine(const Holder& holder) {
  return holder.known && holder.host == platform::ThisHostName();
}

void StaleNotice(const std::string& path, const Holder& holder) {
  DoorStatusLine(" Lock file has been found and was not deleted by another node");
  DoorLocalWriteLn("   in a sufficient amount of time.  Assuming the other node has crashed");
  DoorLocalWriteLn("   and deleting the lock file");
  if (HolderOnThisMachine(holder)) {
    common::LogSysopF("%s was left by process %d, which has ended: lock taken over", path.c_str(),
                      holder.pid);
  } else {
    common::LogSysopF("%s was held for %d seconds%s: taken as left by a crashed node", path.c_str(),
                      kLockStaleMs / 1000, holder.known ? (" by " + holder.host).c_str() : "");
  }
}

}  // namespace

// True means this process now owns the lock; false means it has none and the wait is over.
bool CreateLockFile(const std::string& name) {
  const std::string path = platform::TranslateDosPath(name);
  const std::string text = LockText();
  platform::FileIdentity watched;
  int64_t watchedSince = platform::ClockMillis();
  for (int found = 0;;) {
    int result = platform::CreateFileExclusive(path, text);
    if (result == platform::kDosOk) return true;
    if (result != platform::kDosFileExists) {
      // The caller goes on without the lock, as it always has.
      common::LogSysopF("lock not taken: %s", common::FileCodeReason(path, result).c_str());
      return false;
    }
    ++found;
    if (void (*observer)(int) = CurrentDoor().lockTryObserver) observer(found);
    std::string held;
    platform::FileIdentity identity;
    if (platform::ReadSmallFile(path, 512, held, identity) != platform::kDosOk) continue;  // just released
    // The wait is timed by this process's own clock from when it first saw this very file. A
    // different file means a new holder, so the count starts again.
    if (!(identity == watched)) {
      watched = identity;
      watchedSince = platform::ClockMillis();
    }
    const int64_t waited = platform::ClockMillis() - watchedSince;
    const Holder holder = ParseHolder(held);
    const bool here = HolderOnThisMachine(holder);
    // On this machine the process itself is the evidence, and a running holder is not displaced
    // however long it takes. For another host, or an unknown holder, only the time waited can
    // decide.
    const bool gone = here ? !platform::ProcessAlive(holder.pid) : waited >= kLockStaleMs;
    if (gone) {
      StaleNotice(path, holder);
      // Another waiting node may have replaced the file since it was read; the identity keeps its
      // new lock from being deleted. The next round then competes for the name through the
      // exclusive create.
      platform::RemoveIfStill(path, identity);
      continue;
    }
    if (waited >= kLockGiveUpMs) {
      common::LogSysopF("%s is held by process %d, still running, for over %d seconds: going on without it",
                        path.c_str(), holder.pid, kLockGiveUpMs / 1000);
      return false;
    }
    platform::DelayMs(kLockPauseMs);
  }
}

void RemoveLockFile(const std::string& name) {
  // Only this node's own lock: after a wait given up, the file is another's.
  const std::string path = platform::TranslateDosPath(name);
  std::string held;
  platform::FileIdentity identity;
  if (platform::ReadSmallFile(path, 512, held, identity) != platform::kDosOk) return;
  // The text carries this process's number and host, so a lock another node wrote does not match
  // and stays.
  if (held == LockText()) platform::RemoveIfStill(path, identity);
}

void SetLockTryObserver(void (*observer)(int foundTries)) { CurrentDoor().lockTryObserver = observer; }
