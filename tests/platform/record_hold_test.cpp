// Holding one record, or the end of a record file, across a read and a
// write: what the hold keeps out of another open of the file, that the
// holder's own reads and writes keep it whole, and that a hold moves to a
// file renamed over the path as the whole-file lock does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/files/dos_files.h"
#include "tests/support/scratch_dir.h"

using namespace platform;

namespace {

constexpr int32_t kSize = 4;

// Whether another open file description may take the write lock of records
// first .. first + count - 1 (count 0: to the end) now.
bool Free(const char* path, int32_t first, int32_t count) {
  int fd = open(path, O_RDWR | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = static_cast<off_t>(first) * kSize;
  probe.l_len = static_cast<off_t>(count) * kSize;
  EXPECT_EQ(fcntl(fd, F_OFD_GETLK, &probe), 0);
  close(fd);
  return probe.l_type == F_UNLCK;
}

// A lock waiter on the file, as the kernel lists it.
bool SomeoneWaits() {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line))
    if (line.find("->") != std::string::npos) return true;
  return false;
}

class RecordHoldTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    Put("R.DAT", "0000111122223333");  // four records
    ASSERT_EQ(RecordOpen(file, "R.DAT", kSize), 0);
  }
  void TearDown() override {
    RecordClose(file);
    ScratchDirTest::TearDown();
  }
  RecordFile file;
};

// What each kind of hold keeps out of another open, and what it leaves free.
TEST_F(RecordHoldTest, AHoldKeepsOutOnlyItsOwnBytes) {
  struct Probe {
    int32_t first, count;
    bool free;
  };
  struct Case {
    const char* hold;  // "record 2" or "end"
    std::vector<Probe> probes;
  } cases[] = {
      {"record 2", {{2, 1, false}, {1, 1, true}, {3, 1, true}, {4, 0, true}, {0, 0, false}}},
      {"end", {{4, 1, false}, {100, 1, false}, {4, 0, false}, {3, 1, true}, {0, 3, true}, {0, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hold);
    if (std::string(c.hold) == "end") {
      int32_t count = -1;
      ASSERT_EQ(RecordHoldEnd(file, count), 0);
      EXPECT_EQ(count, 4);
    } else {
      ASSERT_EQ(RecordHold(file, 2), 0);
    }
    for (const Probe& p : c.probes)
      EXPECT_EQ(Free("R.DAT", p.first, p.count), p.free) << "records from " << p.first << ", " << p.count;
    EXPECT_EQ(RecordRelease(file), 0);
    EXPECT_TRUE(Free("R.DAT", 0, 0)) << "released";
  }
}

// The holder's own read and write of the record must neither turn its
// exclusive lock into a shared one nor punch it out.
TEST_F(RecordHoldTest, TheHoldersOwnReadAndWriteKeepTheHold) {
  ASSERT_EQ(RecordHold(file, 1), 0);
  uint8_t record[kSize];
  ASSERT_EQ(RecordRead(file, 1, record), 0);
  EXPECT_FALSE(Free("R.DAT", 1, 1)) << "after the read";
  record[0] = 'x';
  ASSERT_EQ(RecordWrite(file, 1, record), 0);
  EXPECT_FALSE(Free("R.DAT", 1, 1)) << "after the write";
  // Records outside the hold are locked and freed as ever.
  ASSERT_EQ(RecordWrite(file, 3, record), 0);
  EXPECT_TRUE(Free("R.DAT", 3, 1));
  EXPECT_EQ(RecordRelease(file), 0);
  EXPECT_EQ(Get("R.DAT"), "0000x1112222x111");
}

// A run read or written across held records locks the others around them
// and gives back only those.
TEST_F(RecordHoldTest, ARunAcrossTheHeldRecordsKeepsTheHold) {
  struct Case {
    const char* hold;
    int32_t first, count;
    std::vector<int32_t> held;  // records still held after the run
  } cases[] = {
      {"record 2", 0, 4, {2}},
      {"record 2", 2, 2, {2}},
      {"end", 1, 10, {4, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hold) + " under a run from " + std::to_string(c.first));
    int32_t count;
    if (std::string(c.hold) == "end") {
      ASSERT_EQ(RecordHoldEnd(file, count), 0);
    } else {
      ASSERT_EQ(RecordHold(file, 2), 0);
    }
    uint8_t records[10 * kSize];
    int32_t got = 0;
    ASSERT_EQ(RecordReadMany(file, c.first, c.count, records, got), 0);
    if (std::string(c.hold) != "end") {
      ASSERT_EQ(RecordWriteMany(file, c.first, got, records), 0);
    }
    for (int32_t n : c.held) EXPECT_FALSE(Free("R.DAT", n, 1)) << "record " << n;
    EXPECT_TRUE(Free("R.DAT", c.first == 0 ? 0 : 1, 1)) << "a record of the run outside the hold";
    EXPECT_EQ(RecordRelease(file), 0);
  }
  EXPECT_EQ(Get("R.DAT"), "0000111122223333");
}

TEST_F(RecordHoldTest, AnAppendUnderTheEndsHoldGoesAtTheEndAndKeepsIt) {
  int32_t count;
  ASSERT_EQ(RecordHoldEnd(file, count), 0);
  uint8_t record[kSize] = {'n', 'n', 'n', 'n'};
  int32_t position = -1;
  ASSERT_EQ(RecordAppend(file, record, position), 0);
  EXPECT_EQ(position, 4);
  EXPECT_FALSE(Free("R.DAT", 5, 0)) << "the end is still held";
  EXPECT_EQ(RecordRelease(file), 0);
  EXPECT_TRUE(Free("R.DAT", 0, 0));
  EXPECT_EQ(Get("R.DAT"), "0000111122223333nnnn");
}

// Holds do not nest, nor go under a whole-file lock taken after them; an
// append while a single record is held could land beside another node's.
TEST_F(RecordHoldTest, MisusesAreRefusedAndLeaveTheHold) {
  ASSERT_EQ(RecordHold(file, 1), 0);
  int32_t count;
  EXPECT_EQ(RecordHold(file, 2), kDosInvalidFunction);
  EXPECT_EQ(RecordHoldEnd(file, count), kDosInvalidFunction);
  EXPECT_EQ(RecordLockFile(file), kDosInvalidFunction);
  uint8_t record[kSize] = {};
  int32_t position;
  EXPECT_EQ(RecordAppend(file, record, position), kDosInvalidFunction);
  EXPECT_FALSE(Free("R.DAT", 1, 1));
  EXPECT_EQ(RecordRelease(file), 0);
  EXPECT_EQ(RecordHold(file, kMaxRecordPosition + 1), kDosInvalidFunction);
  EXPECT_EQ(Get("R.DAT"), "0000111122223333");
}

// Under the whole-file lock a hold takes no lock of its own, and its release
// gives nothing of the file lock back.
TEST_F(RecordHoldTest, AHoldUnderTheFileLockLeavesTheFileLocked) {
  ASSERT_EQ(RecordLockFile(file), 0);
  ASSERT_EQ(RecordHold(file, 2), 0);
  EXPECT_EQ(RecordRelease(file), 0);
  EXPECT_FALSE(Free("R.DAT", 2, 1));
  EXPECT_FALSE(Free("R.DAT", 0, 1));
  EXPECT_EQ(RecordUnlockFile(file), 0);
  EXPECT_TRUE(Free("R.DAT", 0, 0));
}

// An import renames a new bank over the path while a door has the old one
// open: the door's next hold counts in the new bank, not in the orphan.
TEST_F(RecordHoldTest, AHoldFollowsAFileReplacedWhole) {
  RecordFile importer;
  ASSERT_EQ(RecordOpen(importer, "R.DAT", kSize), 0);
  const uint8_t bank[8] = {'a', 'a', 'a', 'a', 'b', 'b', 'b', 'b'};
  ASSERT_EQ(RecordLockFile(importer), 0);
  ASSERT_EQ(RecordReplaceAll(importer, bank, 2), 0);
  ASSERT_EQ(RecordUnlockFile(importer), 0);
  RecordClose(importer);

  ASSERT_EQ(RecordHold(file, 1), 0);
  uint8_t record[kSize] = {'c', 'c', 'c', 'c'};
  ASSERT_EQ(RecordWrite(file, 1, record), 0);
  EXPECT_EQ(RecordRelease(file), 0);
  EXPECT_EQ(Get("R.DAT"), "aaaacccc");

  int32_t count = -1;
  Put("R.DAT.new", "dddd");
  ASSERT_EQ(rename("R.DAT.new", "R.DAT"), 0);
  ASSERT_EQ(RecordHoldEnd(file, count), 0);
  EXPECT_EQ(count, 1) << "the end of the file now at the path";
  EXPECT_EQ(RecordRelease(file), 0);
}

// Another node appends while this one waits for the end: the hold it gets
// is at the new end, so its append does not overwrite the other's record.
TEST_F(RecordHoldTest, TheEndsHoldWaitsForAnotherAppendAndMovesPastIt) {
  RecordFile other;
  ASSERT_EQ(RecordOpen(other, "R.DAT", kSize), 0);
  int32_t otherCount;
  ASSERT_EQ(RecordHoldEnd(other, otherCount), 0);
  int32_t count = -1;
  int held = -1;
  std::thread waiter([&] { held = RecordHoldEnd(file, count); });
  for (int tries = 0; tries < 500 && !SomeoneWaits(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  uint8_t theirs[kSize] = {'t', 't', 't', 't'};
  int32_t position;
  ASSERT_EQ(RecordAppend(other, theirs, position), 0);
  EXPECT_EQ(RecordRelease(other), 0);
  waiter.join();
  ASSERT_EQ(held, 0);
  EXPECT_EQ(count, 5);
  uint8_t mine[kSize] = {'m', 'm', 'm', 'm'};
  ASSERT_EQ(RecordAppend(file, mine, position), 0);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(RecordRelease(file), 0);
  RecordClose(other);
  EXPECT_EQ(Get("R.DAT"), "0000111122223333ttttmmmm");
}

}  // namespace
