// Bulletin paths that name the door's own files or a device, and data files
// that are links of another user: refused with a log line, nothing of the
// sysop's overwritten.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/sysop_log.h"
#include "tests/game/game_fixture.h"

namespace fs = std::filesystem;

namespace {

class BulletinPathsTest : public WithSysopLog<GameFixture> {
 protected:
  static void ConfigWithBulletins(const std::string& plain, const std::string& ansi) {
    WriteFile("FROTHWIT.CFG",
              "Test BBS\r\nTest Sysop\r\n" + plain + "\r\n" + ansi + "\r\nN\r\n0\r\nY\r\n0\r\n");
  }
  // The login and the round only queue keys for prompts to come; Run() then plays them. The answer
  // a is the right one for a bank whose correct answers are 1.
  void PlayOneRound() {
    Login("Pat Player", false);
    Round('a');
    Stop();
    EXPECT_EQ(Run(), 0);
  }
};

// The caller plays in plain mode, yet the log line is also expected when only the ANSI path is
// bad, so both configured paths have to be checked whatever the caller's mode.
TEST_F(BulletinPathsTest, BulletinNamingADataFileOrADeviceIsRefused) {
  struct Case {
    const char* plain;
    const char* ansi;
    const char* logged;
  };
  const Case cases[] = {
      {"players.dat", "BULL.ANS",
       "rankings bulletin players.dat refused: it is the door's own file PLAYERS.DAT"},
      {"BULL.ASC", ".\\QUESTION.DAT", "refused: it is the door's own file QUESTION.DAT"},
      {"FROTHWIT.CFG", "BULL.ANS", "it is the door's own file FROTHWIT.CFG"},
      {"BULL.ASC", "GAMEINFO.FW", "it is the door's own file GAMEINFO.FW"},
      {"FROTHWIT.LOG", "BULL.ANS", "it is the door's own file FROTHWIT.LOG"},
      {"BULL.ASC", "pipe", "rankings bulletin pipe refused: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    NewScene();
    fs::remove("pipe");
    // Opening a FIFO for writing waits until somebody reads it, so a door that merely tried the
    // path could hang here. mkfifo fails on an existing name, hence the removal before it.
    mkfifo("pipe", 0600);
    MakeBankRightAnswers({1, 1});
    fs::remove("PLAYERS.DAT");
    MakePlayers({Known(1, "Pat Player")});
    ConfigWithBulletins(c.plain, c.ansi);
    const std::string bank = ReadFile("QUESTION.DAT");
    PlayOneRound();
    const std::string log = ReadFile("FROTHWIT.LOG");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    std::vector<PlayerRec> players = Players();
    ASSERT_EQ(players.size(), 1u);
    // The right answer still counts: a refused bulletin neither ends the game nor costs the player
    // the stored score.
    EXPECT_EQ(players[0].Score, 1);
    EXPECT_EQ(ReadFile("QUESTION.DAT").size(), bank.size());
    EXPECT_EQ(ReadFile("FROTHWIT.CFG").substr(0, 8), "Test BBS");
    EXPECT_TRUE(fs::is_fifo("pipe"));
    EXPECT_EQ(ReadFile("GAMEINFO.FW"), std::string(kToday) + "\r\n");
    // Without this a line logged for one case could satisfy the search of a later one.
    fs::remove("FROTHWIT.LOG");
  }
}

TEST_F(BulletinPathsTest, PlayerFileThatIsAnotherUsersLinkStopsTheDoorWithALogLine) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  MakeBankRightAnswers({1});
  WriteFile("elsewhere", "the sysop's own file\r\n");
  fs::create_symlink("elsewhere", "PLAYERS.DAT");
  // lchown changes the owner of the link itself; chown would follow it and give away the target
  // instead.
  ASSERT_EQ(lchown("PLAYERS.DAT", 65534, 65534), 0);
  Login("Pat Player", false);
  EXPECT_NE(Run(), 0);
  EXPECT_EQ(ReadFile("elsewhere"), "the sysop's own file\r\n");
  EXPECT_NE(ReadFile("FROTHWIT.LOG").find("PLAYERS.DAT refused: a symbolic link owned by another user"),
            std::string::npos);
}

}  // namespace
