#include "door/lock_file.h"

#include <gtest/gtest.h>

#include "tests/support/door_fixture.h"

namespace {

using LockFileTest = DoorFixture;

const char kLockContent[] = "Ostrand Software Door Lock File\r\n";

TEST_F(LockFileTest, AbsentLockIsTakenAtOnce) {
  int tries = 0;
  static int* counter = nullptr;
  counter = &tries;
  SetLockTryObserver([](int found) { *counter = found; });
  CreateLockFile("LOCK.FW");
  SetLockTryObserver(nullptr);
  EXPECT_EQ(tries, 0);
  EXPECT_EQ(ReadFile("LOCK.FW"), kLockContent);
  EXPECT_EQ(console, "");
  RemoveLockFile("LOCK.FW");
  EXPECT_FALSE(FileExists("LOCK.FW"));
  RemoveLockFile("LOCK.FW");  // a missing lock is no error
}

TEST_F(LockFileTest, LockRemovedDuringTheWaitIsTakenQuietly) {
  WriteFile("LOCK.FW", "another node\r\n");
  static int seen = 0;
  seen = 0;
  SetLockTryObserver([](int found) {
    seen = found;
    if (found == 500) std::filesystem::remove("LOCK.FW");
  });
  CreateLockFile("LOCK.FW");
  SetLockTryObserver(nullptr);
  EXPECT_EQ(seen, 500);
  EXPECT_EQ(ReadFile("LOCK.FW"), kLockContent);
  EXPECT_EQ(console, "");
}

TEST_F(LockFileTest, StaleLockIsReplacedWithANotice) {
  WriteFile("LOCK.FW", "crashed node\r\n");
  static int seen = 0;
  seen = 0;
  SetLockTryObserver([](int found) { seen = found; });
  CreateLockFile("LOCK.FW");
  SetLockTryObserver(nullptr);
  EXPECT_EQ(seen, kLockTries);
  EXPECT_EQ(ReadFile("LOCK.FW"), kLockContent);
  EXPECT_EQ(console,
            " \026 Lock file has been found and was not deleted by another node\r\n"
            "   in a sufficient amount of time.  Assuming the other node has crashed\r\n"
            "   and deleting the lock file\r\n");
}

TEST_F(LockFileTest, UnwritableDirectoryIsNotReported) {
  std::filesystem::create_directory("ro");
  std::filesystem::permissions("ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  CreateLockFile("ro/LOCK.FW");
  EXPECT_EQ(console, "");
  std::filesystem::permissions("ro", std::filesystem::perms::owner_all);
}

}  // namespace
