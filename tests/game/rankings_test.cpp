// The "Top Belchers" bulletins as the door writes them at the end of a
// session and for "L": the files byte for byte against fixtures, the
// display, and bulletins that cannot be written.
#include "game/rankings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_state.h"
#include "tests/game/game_fixture.h"

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(FW_SOURCE_DIR) + "/tests/game/fixtures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RankingsTest : public GameFixture {
 protected:
  static PlayerRec Ranked(int16_t n, const std::string& name, int32_t score, int32_t beers) {
    PlayerRec p = Known(n, name);
    p.Score = score;
    p.TotalBeers = beers;
    return p;
  }
  // Twelve players: equal scores, a score and a beer count above 32767, a
  // name of 35 characters, players with nothing or less than nothing.
  static void MakeLeague() {
    MakePlayers({
        Ranked(1, "Ann Other", 12, 4),
        Ranked(2, "Bob Tied", 30, 10),
        Ranked(3, "Cal Caller", 0, 0),
        Ranked(4, "Dee Tied", 30, 0),
        Ranked(5, "Thirty Five Characters In This Name", 2, 1),
        Ranked(6, "Eve Big", 70000, 40000),
        Ranked(7, "Fay Minus", -5, 3),
        Ranked(8, "Gus", 3, 1),
        Ranked(9, "Hal", 7, 7),
        Ranked(10, "Ivy", 1, 99),
        Ranked(11, "Jon", 5, 0),
        Ranked(12, "Kim", 4, 2),
    });
  }
};

TEST_F(RankingsTest, SessionEndWritesBothBulletinsByteForByteAndShowsOne) {
  MakeBankRightAnswers({1});
  MakeLeague();
  Login("Cal Caller", true);
  Stop();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(StepsDone(), 6u);
  EXPECT_EQ(ReadFile("BULLET10.ASC"), Fixture("league.asc"));
  EXPECT_EQ(ReadFile("BULLET10.ANS"), Fixture("league.ans"));
  // The ANSI one goes to the caller, line by line, in bright blue first.
  std::string shown = "\033[0;34m\033[1m";
  std::string ans = Fixture("league.ans");
  for (size_t start = 0, end; start < ans.size(); start = end + 2) {
    end = ans.find("\r\n", start);
    if (end == std::string::npos) end = ans.size();
    shown += ans.substr(start, end - start) + "\n\r";
  }
  EXPECT_TRUE(InOrder({kMenuPrompt, "s", shown + "\033[0;37m" + kAnyKey}));
}

TEST_F(RankingsTest, PlainCallerIsShownThePlainBulletin) {
  MakeBankRightAnswers({1});
  MakeLeague();
  Login("Cal Caller", false);
  Stop();
  Run();
  EXPECT_TRUE(InOrder(
      {kMenuPrompt, "s\r\n\n\r" + std::string(29, ' ') + "Frothwit Door Ver 1.10\n\r", "Eve Big", kAnyKey}));
  EXPECT_EQ(ReadFile("BULLET10.ANS"), Fixture("league.ans"));
}

TEST_F(RankingsTest, ListForANewPlayerWritesThePlayerFirst) {
  MakeBankRightAnswers({1});
  MakePlayers({Ranked(1, "Ann Other", 12, 4)});
  LoginNew("Nina New", true);
  At(kMenuPrompt, "l\r");
  At(kAnyKey, " ");
  At(kMenuPrompt, "q\r");
  At("D: ", "a\r");
  At(kRevealOffer, "\r");
  Stop();
  Run();
  EXPECT_EQ(StepsDone(), 4u + 2 + 3 + 3);
  std::vector<PlayerRec> players = Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1].RecordNo, 2);
  EXPECT_EQ(players[1].Name, "Nina New");
  EXPECT_EQ(players[1].Score, 1);
  // After the list, the play screen again.
  EXPECT_TRUE(InOrder({"Top Belchers", kAnyKey, "\033[0;37m\033[0m\033[2J", "Question \033[1;31m]"}));
}

TEST_F(RankingsTest, BulletinPathsAreDosPathsAndAnUnwritableOneIsSkipped) {
  std::filesystem::create_directory("bull");
  WriteFile("FROTHWIT.CFG",
            "Test BBS\r\nTest Sysop\r\nbull\\TOP.ASC\r\nnowhere\\TOP.ANS\r\nN\r\n0\r\nY\r\n0\r\n");
  MakeBankRightAnswers({1});
  MakeLeague();
  Login("Cal Caller", true);
  At(kMenuPrompt, "s\r");
  At(kAnyKey, " ");  // "Error reading file!" for the ANSI bulletin
  At(kAnyKey, " ");  // the list's own key
  At(kAnyKey, " ");  // the goodbye
  Run();
  EXPECT_EQ(StepsDone(), 7u);
  EXPECT_EQ(ReadFile("bull/TOP.ASC"), Fixture("league.asc"));
  EXPECT_FALSE(FileExists("nowhere"));
  EXPECT_TRUE(InOrder({kMenuPrompt, "Error reading file!\r\n", kAnyKey, kAnyKey}));
}

TEST_F(RankingsTest, NoPlayersMeansTenWaitingLines) {
  MakePlayers({});
  Game().Config.AsciiBulletin = "EMPTY.ASC";
  Game().Config.AnsiBulletin = "EMPTY.ANS";
  Game().ProductLine = "Frothwit Door Ver 1.10";
  ASSERT_EQ(OpenPlayerFile(Game().Players), 0);
  RebuildBulletins();
  ClosePlayerFile(Game().Players);
  std::string waiting = "Waiting                                      0         0        0%\r\n";
  std::string expected = "\r\n" + std::string(29, ' ') + "Frothwit Door Ver 1.10\r\n" + std::string(34, ' ') +
                         "Top Belchers\r\n\r\n" +
                         "Name                                     Score     Beers   Percent\r\n" +
                         "=================================== ========== ========= =========\r\n";
  for (int i = 0; i < 10; ++i) expected += waiting;
  EXPECT_EQ(ReadFile("EMPTY.ASC"), expected + "\r\n");
}

}  // namespace
