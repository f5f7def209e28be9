// LOCK.FW under the simulated clock: taken at once when absent, waited for
// by time while another node holds it, taken over when its holder has ended
// (at once on this machine, by age from another machine), never broken
// while its holder runs here.
#include "door/lock_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "common/sysop_log.h"
#include "platform/files/exclusive_files.h"
#include "platform/files/file_faults.h"
#include "platform/process/clock.h"
#include "tests/support/door_fixture.h"

namespace {

// Counts the tries that found a lock in place. The count is static because the observer captures
// nothing, so SetUp has to zero it for each test, and TearDown removes the observer so that it
// does not outlive the test.
class LockFileTest : public WithSysopLog<DoorFixture> {
 protected:
  void SetUp() override {
    WithSysopLog::SetUp();
    found = 0;
    SetLockTryObserver([](int tries) { found = tries; });
  }
  void TearDown() override {
    SetLockTryObserver(nullptr);
    WithSysopLog::TearDown();
  }
  static std::string LockOf(int pid, const std::string& host) {
    return "Ostrand Software Door Lock File\r\npid " + std::to_string(pid) + " on " + host + "\r\n";
  }
  static inline int found = 0;
};

constexpr const char* kNotice =
    " \026 Lock file has been found and was not deleted by another node\r\n"
    "   in a sufficient amount of time.  Assuming the other node has crashed\r\n"
    "   and deleting the lock file\r\n";

// Gives a process number whose process has ended. The waitpid matters: until the child is
// collected its number still exists, and a check for a running holder would find it. The child
// leaves by _exit so that it runs none of the test program's exit handlers.
int EndedPid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A child process that takes something (`take`, false when it could not),
// tells the test it has it, and then keeps it (`keep`); the test goes on
// once it has it. -1 when the child never said so.
template <class Take, class Keep>
pid_t ForkHolder(Take take, Keep keep) {
  int held[2];
  if (pipe(held) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    if (!take()) _exit(1);
    if (write(held[1], "x", 1) != 1) _exit(1);
    keep();
    _exit(0);
  }
  char byte = 0;
  const bool told = pid > 0 && read(held[0], &byte, 1) == 1;
  close(held[0]);
  close(held[1]);
  return told ? pid : -1;
}

TEST_F(LockFileTest, AbsentLockIsTakenAtOnceAndNamesItsHolder) {
  EXPECT_TRUE(CreateLockFile("LOCK.FW"));
  EXPECT_EQ(found, 0);
  EXPECT_EQ(ReadFile("LOCK.FW"), LockOf(getpid(), platform::ThisHostName()));
  EXPECT_EQ(console, "");
  RemoveLockFile("LOCK.FW");
  EXPECT_FALSE(FileExists("LOCK.FW"));
  RemoveLockFile("LOCK.FW");  // a missing lock is no error
}

TEST_F(LockFileTest, WhoseLockIsTakenOverAndWhen) {
  struct Case {
    const char* label;
    std::string lock;
    bool takenOver;
    int64_t waitedAtLeastMs;
    int64_t waitedAtMostMs;
  };
  const std::string here = platform::ThisHostName();
  const Case cases[] = {
      {"holder ended on this machine: at once", LockOf(EndedPid(), here), true, 0, 0},
      {"another machine's: after it stood long enough", LockOf(getpid(), "other-host"), true, kLockStaleMs,
       kLockStaleMs + 100},
      {"no holder line (an older door): by age", "Ostrand Software Door Lock File\r\n", true, kLockStaleMs,
       kLockStaleMs + 100},
      {"holder still running here: never broken", LockOf(getppid(), here), false, kLockGiveUpMs,
       kLockGiveUpMs + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    console.clear();
    WriteFile("LOCK.FW", c.lock);
    const int64_t start = platform::ClockMillis();
    EXPECT_EQ(CreateLockFile("LOCK.FW"), c.takenOver);
    const int64_t waited = platform::ClockMillis() - start;
    EXPECT_GE(waited, c.waitedAtLeastMs);
    EXPECT_LE(waited, c.waitedAtMostMs);
    EXPECT_EQ(console, c.takenOver ? kNotice : "");
    // Asleep between tries, looking again a few times a second: not a spin.
    EXPECT_LE(found, 2 + waited / kLockRecheckMs);
    RemoveLockFile("LOCK.FW");
    // A lock not taken stays the other node's.
    EXPECT_EQ(FileExists("LOCK.FW"), !c.takenOver);
    if (!c.takenOver) {
      EXPECT_EQ(ReadFile("LOCK.FW"), c.lock);
      EXPECT_NE(ReadFile("FROTHWIT.LOG").find("still running, for over 30 seconds"), std::string::npos);
    }
    std::filesystem::remove("LOCK.FW");
  }
}

TEST_F(LockFileTest, LockReleasedDuringTheWaitIsTakenQuietly) {
  WriteFile("LOCK.FW", LockOf(getppid(), platform::ThisHostName()));
  SetLockTryObserver([](int tries) {
    found = tries;
    // The observer runs inside CreateLockFile, between a try that found the lock and the next one.
    // Removing the file at try 100 lets the following try succeed, so the count stays at 100 and
    // no takeover notice appears.
    if (tries == 100) std::filesystem::remove("LOCK.FW");
  });
  EXPECT_TRUE(CreateLockFile("LOCK.FW"));
  EXPECT_EQ(found, 100);
  EXPECT_EQ(ReadFile("LOCK.FW"), LockOf(getpid(), platform::ThisHostName()));
  EXPECT_EQ(console, "");
}

// Something at the lock's name that is not a regular file is another
// node's lock of unknown holder: logged with what it is, waited for asleep
// (a few looks a second, never a spin), taken over once it has stood for
// the stale time if it can be removed, else given up at the 30 s rule.
TEST_F(LockFileTest, LockThatIsNotARegularFileIsWaitedForByTheRules) {
  struct Case {
    const char* label;
    std::function<bool()> make;  // false: cannot be made here
    const char* kind;
    bool takenOver;
    int64_t waitedMs;
  };
  const Case cases[] = {
      {"empty directory", [] { return std::filesystem::create_directory("LOCK.FW"); }, "a directory", true,
       kLockStaleMs},
      {"directory with a file in it",
       [] {
         std::filesystem::create_directory("LOCK.FW");
         WriteFile("LOCK.FW/KEEP", "mine");
         return true;
       },
       "a directory", false, kLockGiveUpMs},
      {"FIFO", [] { return mkfifo("LOCK.FW", 0600) == 0; }, "a FIFO", true, kLockStaleMs},
      {"device", [] { return geteuid() == 0 && mknod("LOCK.FW", S_IFCHR | 0600, makedev(1, 3)) == 0; },
       "a character device", true, kLockStaleMs},
      {"link to a file",
       [] {
         WriteFile("TARGET", "Ostrand Software Door Lock File\r\n");
         std::filesystem::create_symlink("TARGET", "LOCK.FW");
         return true;
       },
       "a symbolic link", true, kLockStaleMs},
      {"dangling link",
       [] {
         std::filesystem::create_symlink("NOWHERE", "LOCK.FW");
         return true;
       },
       "a symbolic link to nothing", true, kLockStaleMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all("LOCK.FW");
    std::filesystem::remove("FROTHWIT.LOG");
    if (!c.make()) continue;  // a device node needs root
    const int64_t start = platform::ClockMillis();
    EXPECT_EQ(CreateLockFile("LOCK.FW"), c.takenOver);
    const int64_t waited = platform::ClockMillis() - start;
    EXPECT_GE(waited, c.waitedMs);
    EXPECT_LE(waited, c.waitedMs + 100);
    EXPECT_LE(found, 2 + waited / kLockRecheckMs);
    const std::string log = ReadFile("FROTHWIT.LOG");
    EXPECT_NE(log.find(std::string("LOCK.FW is ") + c.kind + ", not a lock file"), std::string::npos) << log;
    if (c.takenOver) {
      EXPECT_EQ(ReadFile("LOCK.FW"), LockOf(getpid(), platform::ThisHostName()));
      RemoveLockFile("LOCK.FW");
    } else {
      EXPECT_EQ(ReadFile("LOCK.FW/KEEP"), "mine");
      EXPECT_NE(log.find("has stood for over 30 seconds"), std::string::npos) << log;
    }
  }
  // A link is removed, never what it points to.
  EXPECT_EQ(ReadFile("TARGET"), "Ostrand Software Door Lock File\r\n");
  std::filesystem::remove_all("LOCK.FW");
}

// Another node of this machine that holds the lock: a node that wants it
// meanwhile waits in line asleep, never trying the file while it is held,
// and takes it as the holder lets go or ends (real time: the other node is
// a real process).
TEST_F(LockFileTest, NodesOfThisMachineTakeTheLockInLine) {
  struct Case {
    const char* label;
    bool holderLetsGo;  // false: it ends holding the lock
    int fewestTries;    // tries that found the file
    int mostTries;
    const char* notice;
  };
  const Case cases[] = {
      {"holder lets go", true, 0, 0, ""},
      // Its place in line goes as its files close, a moment before the
      // process is gone: one look again after the recheck time at most.
      {"holder ends without letting go", false, 1, 2, kNotice},
  };
  platform::UseRealClock();
  constexpr int kHoldMs = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    console.clear();
    found = 0;
    // A holder that ends is reaped at once, as its BBS would: no zombie
    // left to count as running.
    if (!c.holderLetsGo) signal(SIGCHLD, SIG_IGN);
    pid_t holder = ForkHolder([] { return CreateLockFile("LOCK.FW"); },
                              [&] {
                                usleep(kHoldMs * 1000);
                                if (c.holderLetsGo) RemoveLockFile("LOCK.FW");
                              });
    ASSERT_GT(holder, 0);
    const int64_t start = platform::ClockMillis();
    EXPECT_TRUE(CreateLockFile("LOCK.FW"));
    const int64_t waited = platform::ClockMillis() - start;
    if (c.holderLetsGo) {
      int status = -1;
      waitpid(holder, &status, 0);
      EXPECT_EQ(status, 0);
    }
    signal(SIGCHLD, SIG_DFL);
    EXPECT_GE(waited, kHoldMs - 50);
    EXPECT_LE(waited, kHoldMs + 1000);  // a busy machine's scheduling, not a poll's period
    EXPECT_GE(found, c.fewestTries);
    EXPECT_LE(found, c.mostTries);
    EXPECT_EQ(console, c.notice);
    EXPECT_EQ(ReadFile("LOCK.FW"), LockOf(getpid(), platform::ThisHostName()));
    RemoveLockFile("LOCK.FW");
    EXPECT_FALSE(FileExists("LOCK.FW"));
  }
}

// A node of this machine that keeps its place in line (and the lock) past
// the give-up time: the waiting node goes on without the lock, logged, and
// leaves the other's file alone.
TEST_F(LockFileTest, PlaceInLineKeptPastTheGiveUpTimeIsGoneOnWithout) {
  pid_t holder = ForkHolder([] { return CreateLockFile("LOCK.FW"); }, [] { pause(); });
  ASSERT_GT(holder, 0);
  const int64_t start = platform::ClockMillis();
  EXPECT_FALSE(CreateLockFile("LOCK.FW"));
  const int64_t waited = platform::ClockMillis() - start;
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_GE(waited, kLockGiveUpMs);
  EXPECT_LE(waited, kLockGiveUpMs + 100);
  EXPECT_EQ(found, 0);
  EXPECT_NE(ReadFile("FROTHWIT.LOG").find("by another node on this machine for over 30 seconds"),
            std::string::npos);
  EXPECT_EQ(ReadFile("LOCK.FW"), LockOf(holder, platform::ThisHostName()));
  RemoveLockFile("LOCK.FW");  // another's: left alone
  EXPECT_TRUE(FileExists("LOCK.FW"));
}

// A place in line held with no lock file there is not a node's (anyone who
// can read the directory can take one): the node goes by the file after a
// second's look, logged, not after the give-up time.
TEST_F(LockFileTest, PlaceInLineHeldWithoutTheFileHoldsNoNodeUp) {
  pid_t other = ForkHolder(
      [] {
        int dir = open(".", O_RDONLY | O_DIRECTORY);
        return dir >= 0 && flock(dir, LOCK_EX) == 0;
      },
      [] { pause(); });
  ASSERT_GT(other, 0);
  const int64_t start = platform::ClockMillis();
  EXPECT_TRUE(CreateLockFile("LOCK.FW"));
  const int64_t waited = platform::ClockMillis() - start;
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  EXPECT_GE(waited, 1000);
  EXPECT_LE(waited, 1100);
  EXPECT_EQ(found, 0);
  EXPECT_NE(ReadFile("FROTHWIT.LOG").find("line is held with no lock file there"), std::string::npos);
  EXPECT_EQ(ReadFile("LOCK.FW"), LockOf(getpid(), platform::ThisHostName()));
  RemoveLockFile("LOCK.FW");
  EXPECT_FALSE(FileExists("LOCK.FW"));
}

// The lock's file is written unseen and linked into place: when the link
// fails nothing is left in the directory, neither the lock nor a draft.
TEST_F(LockFileTest, FailedLinkLeavesNothingBehind) {
  platform::SetFaultPlan({platform::FaultOp::kRename, 1, EIO});
  EXPECT_FALSE(CreateLockFile("LOCK.FW"));
  platform::ClearFaultPlan();
  EXPECT_NE(ReadFile("FROTHWIT.LOG").find("lock not taken"), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find("LOCK.FW"), std::string::npos) << entry.path();
  // The line is left too: the next try takes the lock at once.
  EXPECT_TRUE(CreateLockFile("LOCK.FW"));
  EXPECT_EQ(found, 0);
  RemoveLockFile("LOCK.FW");
}

TEST_F(LockFileTest, UnwritableDirectoryIsLoggedNotShown) {
  std::filesystem::create_directory("ro");
  std::filesystem::permissions("ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  bool taken = CreateLockFile("ro/LOCK.FW");
  // Restored before any check or skip can leave the test, so that the directory can be written and
  // cleaned up again on every path.
  std::filesystem::permissions("ro", std::filesystem::perms::owner_all);
  EXPECT_EQ(console, "");
  if (geteuid() == 0) GTEST_SKIP() << "directory permissions do not bind root";
  EXPECT_FALSE(taken);
  EXPECT_NE(ReadFile("FROTHWIT.LOG").find("lock not taken"), std::string::npos);
}

}  // namespace
