// Settings out of their range in FROTHWIT.CFG: the door says which line and
// what it uses instead, on the local console and in the sysop's log.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/sysop_log.h"
#include "tests/game/game_fixture.h"

namespace {

class ConfigChecksTest : public WithSysopLog<GameFixture> {};

TEST_F(ConfigChecksTest, NegativeMinutesAreClampedAndTheLineNamed) {
  MakeBankRightAnswers({1});
  WriteFile("FROTHWIT.CFG", "Test BBS\r\nTest Sysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n-5\r\nN\r\n0\r\n");
  Login("Pat Player", false);
  At("(y/N): ", "n\r");
  At(kAnyKey, " ");
  At(kAnyKey, " ");
  EXPECT_EQ(Run(), 0);
  const char* note = "line 6: time allowed -5 is out of range 0-999, 0 is used";
  EXPECT_TRUE(InOrder({" \026 Reading configuration file.\r\n",
                       std::string(" \026 FROTHWIT.CFG ") + note + ".\r\n", "What is your name: "}));
  EXPECT_NE(ReadFile("FROTHWIT.LOG").find(note), std::string::npos);
}

// In a door directory other users can write, anyone could replace a data
// file by a link to the sysop's files: the log says so at every start.
TEST_F(ConfigChecksTest, DirectoryAndDataFilesWritableByOthersAreLoggedAtStart) {
  MakeBankRightAnswers({1});
  MakePlayers({Known(1, "Pat Player")});
  std::filesystem::permissions(".", std::filesystem::perms::others_write, std::filesystem::perm_options::add);
  std::filesystem::permissions("PLAYERS.DAT", std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  Login("Pat Player", false);
  Stop();
  EXPECT_EQ(Run(), 0);
  const std::string log = ReadFile("FROTHWIT.LOG");
  EXPECT_NE(log.find("the door directory is writable by other users"), std::string::npos) << log;
  EXPECT_NE(log.find("PLAYERS.DAT is writable by other users"), std::string::npos) << log;
  EXPECT_EQ(log.find("QUESTION.DAT is writable"), std::string::npos) << log;
}

}  // namespace
