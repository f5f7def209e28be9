// Runs of records read and written in one pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary directory holding RUNS.DAT, ten four-byte records of the
// letters a to j followed by two stray bytes. The tests open it with a record length of 4, so
// positions count records from zero, and check three things: the returned status, the count of
// records read, and the bytes in the buffer or, through Get, in the file. TearDown removes the
// whole directory.
class RecordRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fw_record_runs_XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/RUNS.DAT";
    std::string bytes;
    for (int n = 0; n < 10; ++n) bytes += std::string(4, static_cast<char>('a' + n));
    std::ofstream(path_, std::ios::binary) << bytes << "xy";  // 10 records of 4 bytes and a partial one
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Get() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_, path_;
};

TEST_F(RecordRunsTest, ReadsWholeRecordsAndStopsAtTheEnd) {
  platform::RecordFile file;
  ASSERT_EQ(platform::RecordOpen(file, path_, 4), 0);
  std::vector<uint8_t> buffer(40);
  int32_t got = -1;
  EXPECT_EQ(platform::RecordReadMany(file, 2, 3, buffer.data(), got), 0);
  EXPECT_EQ(got, 3);
  // Record 2 starts at byte 2 * 4 = 8, the first c; three records fill 12 bytes.
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 12), "ccccddddeeee");
  EXPECT_EQ(platform::RecordReadMany(file, 8, 5, buffer.data(), got), 0);
  EXPECT_EQ(got, 2);  // records 8 and 9; the partial one does not count
  EXPECT_EQ(platform::RecordReadMany(file, 20, 5, buffer.data(), got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(platform::RecordReadMany(file, -1, 5, buffer.data(), got), 100);
  platform::RecordClose(file);
  EXPECT_EQ(platform::RecordReadMany(file, 0, 1, buffer.data(), got), 103);
}

TEST_F(RecordRunsTest, WritesARunInPlaceAndRefusesPositionsBeyondTheLast) {
  platform::RecordFile file;
  ASSERT_EQ(platform::RecordOpen(file, path_, 4), 0);
  const std::string run = "WWWWXXXX";
  EXPECT_EQ(platform::RecordWriteMany(file, 3, 2, reinterpret_cast<const uint8_t*>(run.data())), 0);
  // The run would need records 32767 and 32768, and the second no longer fits a signed 16-bit
  // number.
  EXPECT_EQ(platform::RecordWriteMany(file, 32767, 2, reinterpret_cast<const uint8_t*>(run.data())), 101);
  // Inside the whole-file lock the run takes no lock of its own.
  ASSERT_EQ(platform::RecordLockFile(file), 0);
  EXPECT_EQ(platform::RecordWriteMany(file, 0, 1, reinterpret_cast<const uint8_t*>(run.data())), 0);
  ASSERT_EQ(platform::RecordUnlockFile(file), 0);
  platform::RecordClose(file);
  // Records 3 and 4 are bytes 12 to 19. The refused run left no trace, and the partial record is
  // still there.
  EXPECT_EQ(Get(), "WWWWbbbbccccWWWWXXXXffffgggghhhhiiiijjjjxy");
}

}  // namespace
