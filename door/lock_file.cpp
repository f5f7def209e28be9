#include "door/lock_file.h"

#include <algorithm>
#include <cerrno>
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

// How long a node waits in line before it looks whether a lock file is
// there at all: far longer than many nodes starting together take (a wait
// cut short starts again at the end of the line), short beside the
// give-up time.
constexpr int kLineLookMs = 1000;

// What the wait found at the lock's name on one look.
struct Found {
  bool gone = false;  // nothing there any more: try again at once
  platform::FileIdentity identity;
  Holder holder;
  std::string kind;  // not empty: not a regular file, this is what it is
};

Found LookAtLock(const std::string& path) {
  Found found;
  std::string held;
  int read = platform::ReadSmallFile(path, 512, held, found.identity);
  if (read == platform::kDosOk) {
    found.holder = ParseHolder(held);
    return found;
  }
  // Not readable as a lock: a directory, a FIFO, a device or a link is
  // someone else's lock of unknown holder; nothing there means released.
  found.kind = platform::NonRegularKind(path, found.identity);
  if (found.kind.empty() && read == platform::kDosFileNotFound) found.gone = true;
  if (found.kind.empty() && !found.gone) found.kind = common::FileCodeReason(path, read);
  return found;
}

// Nodes of this machine that want the lock at one moment wait for it in
// the kernel's line, asleep until the node before them lets go, and then
// find the file gone: a release wakes one node's try, not every waiting
// node's. A node keeps its place at the head only while it takes, holds or
// waits for the file, so a place held while no file is there (for longer
// than a look's time) is not a node's, and anyone who can read the
// directory could take a place: the file alone decides then, as it does
// where the directory has no such line (some network shares). False when a
// node of this machine has kept its place, with the file, for the give-up
// time.
bool WaitInLine(const std::string& path) {
  int& line = CurrentDoor().lockLineFd;
  if (line >= 0) return true;  // first in line already
  const int64_t since = platform::ClockMillis();
  for (;;) {
    if (platform::JoinNameLine(line, path, kLineLookMs) != ETIMEDOUT) return true;
    if (!platform::NamePresent(path)) {
      common::LogSysopF(
          "%s: its directory's line is held with no lock file there (not by a node): taken by the "
          "file alone",
          path.c_str());
      return true;
    }
    if (platform::ClockMillis() - since >= kLockGiveUpMs) break;
  }
  common::LogSysopF(
      "%s is being taken by another node on this machine for over %d seconds: going on without it",
      path.c_str(), kLockGiveUpMs / 1000);
  return false;
}

// The file itself: made when absent, waited for by the rules while
// another node's.
bool TakeLockFile(const std::string& path, platform::ReadyFile& lock) {
  platform::FileIdentity watched;
  int64_t watchedSince = platform::ClockMillis();
  bool retriedAtOnce = false;  // one try again without a wait after a release
  bool removalFailed = false;  // the stale thing would not go: wait for the give-up
  for (int tries = 0;;) {
    int result = platform::PutReadyFile(lock, path);
    if (result == platform::kDosOk) return true;
    if (result != platform::kDosFileExists) {
      // The caller goes on without the lock, as it always has.
      common::LogSysopF("lock not taken: %s", common::FileCodeReason(path, result).c_str());
      return false;
    }
    ++tries;
    if (void (*observer)(int) = CurrentDoor().lockTryObserver) observer(tries);
    const Found found = LookAtLock(path);
    if (found.gone && !retriedAtOnce) {
      retriedAtOnce = true;  // just released
      continue;
    }
    retriedAtOnce = false;
    if (!found.gone && !(found.identity == watched)) {
      watched = found.identity;
      watchedSince = platform::ClockMillis();
      removalFailed = false;
      if (!found.kind.empty()) {
        common::LogSysopF("%s is %s, not a lock file: waited for as another node's lock", path.c_str(),
                          found.kind.c_str());
      }
    }
    const int64_t waited = platform::ClockMillis() - watchedSince;
    const bool here = found.kind.empty() && HolderOnThisMachine(found.holder);
    if (!found.gone && !removalFailed) {
      const bool stale = here ? !platform::ProcessAlive(found.holder.pid) : waited >= kLockStaleMs;
      if (stale) {
        StaleNotice(path, found.holder);
        const bool removed = found.kind.empty() ? platform::RemoveIfStill(path, found.identity)
                                                : platform::RemoveNonRegularIfStill(path, found.identity);
        if (removed) continue;
        // Replaced meanwhile (a new identity starts the clock again), or it
        // will not go: the give-up rule then.
        removalFailed = true;
        common::LogSysopF("%s could not be removed: waiting for it to go", path.c_str());
      }
    }
    if (waited >= kLockGiveUpMs) {
      if (found.kind.empty()) {
        common::LogSysopF("%s is held by process %d, still running, for over %d seconds: going on without it",
                          path.c_str(), found.holder.pid, kLockGiveUpMs / 1000);
      } else {
        common::LogSysopF("%s is %s and has stood for over %d seconds: going on without the lock",
                          path.c_str(), found.kind.c_str(), kLockGiveUpMs / 1000);
      }
      return false;
    }
    // Until the holder lets go (woken at once on this machine), or until
    // the next rule's time, looking again now and then for a holder that
    // ended without letting go or a release over a network share.
    const int64_t nextRule = here || removalFailed ? kLockGiveUpMs : kLockStaleMs;
    int64_t wait = std::min<int64_t>(kLockRecheckMs, (waited < nextRule ? nextRule : kLockGiveUpMs) - waited);
    platform::WaitWhileNamePresent(path, static_cast<int>(std::max<int64_t>(wait, 1)));
  }
}

}  // namespace

bool CreateLockFile(const std::string& name) {
  const std::string path = platform::TranslateDosPath(name);
  // Written before the wait, so that a node woken in line only links it.
  platform::ReadyFile lock;
  platform::MakeReadyFile(lock, path, LockText());
  if (!WaitInLine(path)) return false;
  if (TakeLockFile(path, lock)) return true;
  platform::LeaveNameLine(CurrentDoor().lockLineFd);
  return false;
}

void RemoveLockFile(const std::string& name) {
  // Only this node's own lock: after a wait given up, the file is another's.
  const std::string path = platform::TranslateDosPath(name);
  std::string held;
  platform::FileIdentity identity;
  std::string aside;
  if (platform::ReadSmallFile(path, 512, held, identity) == platform::kDosOk && held == LockText())
    aside = platform::TakeAsideIfStill(path, identity);
  // The next node in line finds the name free; the old file goes after it
  // is on its way, not in its wait.
  platform::LeaveNameLine(CurrentDoor().lockLineFd);
  platform::RemoveAside(aside);
}

void SetLockTryObserver(void (*observer)(int foundTries)) { CurrentDoor().lockTryObserver = observer; }
