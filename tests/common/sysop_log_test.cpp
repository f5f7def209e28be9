// The sysop's log: line shape, appends from several writers, no log before
// it is started, and a log that cannot be written.
#include "common/sysop_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs the log against a fixed clock and a scratch directory and compares the written text
// exactly. The started log and the clock outlive a single test, so TearDown resets both before the
// base fixture cleans up.
class SysopLogTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    platform::UseSimulatedClock(2026, 12, 22, 9, 5, 7);
  }
  void TearDown() override {
    common::ResetSysopLog();
    platform::UseRealClock();
    ScratchDirTest::TearDown();
  }
};

TEST_F(SysopLogTest, LinesAreDatedAndNameTheWriterAndNode) {
  std::string path = dir_ + "/FROTHWIT.LOG";
  common::StartSysopLog("frothwit", 3, path);
  common::LogSysop("Carrier lost on COM1:");
  // Starting again changes the writer and node for later lines, and the line already in the file
  // stays. Node 0 leaves the node part out.
  common::StartSysopLog("fw_util", 0, path);
  common::LogSysopF("%s", common::FileReason("PLAYERS.DAT", ENOSPC).c_str());
  EXPECT_EQ(Get(path),
            "2026-12-22 09:05:07 frothwit node 3: Carrier lost on COM1:\n"
            "2026-12-22 09:05:07 fw_util: PLAYERS.DAT: No space left on device\n");
}

TEST_F(SysopLogTest, LineBreaksInsideAnEventStayOnOneLine) {
  std::string path = dir_ + "/log";
  common::StartSysopLog("frothwit", 1, path);
  common::LogSysop("two\r\nlines");
  // The carriage return and the line feed each become a space, hence two.
  EXPECT_EQ(Get(path), "2026-12-22 09:05:07 frothwit node 1: two  lines\n");
}

TEST_F(SysopLogTest, NothingIsWrittenBeforeTheLogIsStarted) {
  common::LogSysop("early");
  EXPECT_TRUE(common::CurrentSysopLog().path.empty());
}

TEST_F(SysopLogTest, AnUnwritableLogIsGivenUpWithoutHarm) {
  common::StartSysopLog("frothwit", 1, dir_ + "/no-such-dir/FROTHWIT.LOG");
  common::LogSysop("lost");
  // The failed open does not stop the caller; its errno is kept in the log's state.
  EXPECT_EQ(common::CurrentSysopLog().lastError, ENOENT);
}

// What the log cannot take goes to the program's sink, whole, with the
// log's path and the system's reason; what it takes does not.
TEST_F(SysopLogTest, LinesTheLogCannotTakeGoToTheSink) {
  static std::vector<std::string> taken;
  taken.clear();
  common::StartSysopLog("frothwit", 2, dir_ + "/no-such-dir/FROTHWIT.LOG");
  common::SetUnloggedLineSink([](std::string_view line, std::string_view path, int err) {
    taken.push_back(std::string(line) + " | " + std::string(path) + " | " + std::to_string(err));
  });
  common::LogSysop("cannot write the door's files");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0], "2026-12-22 09:05:07 frothwit node 2: cannot write the door's files | " + dir_ +
                          "/no-such-dir/FROTHWIT.LOG | " + std::to_string(ENOENT));
  common::StartSysopLog("frothwit", 2, dir_ + "/FROTHWIT.LOG");
  common::LogSysop("written");
  EXPECT_EQ(taken.size(), 1u);
  EXPECT_EQ(Get(dir_ + "/FROTHWIT.LOG"), "2026-12-22 09:05:07 frothwit node 2: written\n");
}

// A file failure known by its DOS code names the system's reason where
// the platform saw one, and the code beside it.
TEST_F(SysopLogTest, FileCodeReasonNamesTheSystemsReasonAndTheCode) {
  platform::ResetPlatform();  // no system reason remembered from before
  EXPECT_EQ(common::FileCodeReason("PLAYERS.DAT", 101), "PLAYERS.DAT: disk write error (Error #101)");
  EXPECT_EQ(common::FileCodeReason("PLAYERS.DAT", 2), "PLAYERS.DAT: file not found (Error #2)");
}

}  // namespace
