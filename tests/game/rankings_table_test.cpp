/*
 * Checks the ranking list and both bulletin texts in memory, from players given in the code. Each
 * test offers its players in order to a freshly started table, then reads the table's entries or
 * has it laid out as text. The bulletin tests cut that text at its CR LF pairs and compare it by
 * line index, so a line added or dropped in the layout shifts the indexes after it.
 */
#include "game/rankings_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const char* kProduct = "Frothwit Door Ver 1.10";

// The result has one element more than the text has line ends: "a\r\n" gives {"a", ""}, and an
// empty text gives one empty element. That last element lets the tests tell whether a bulletin
// ends with a line end.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));  // what follows the last line end
  return lines;
}

struct Player {
  std::string name;
  int32_t score;
  // 32 bits wide, so a test can offer counts that don't fit the 16 bits the table keeps.
  int32_t beers;
};

// The order of the players matters, since equal scores rank in the order they are offered.
RankingTable Rank(const std::vector<Player>& players) {
  RankingTable table;
  StartRanking(table);
  for (const Player& p : players) OfferToRanking(table, p.name, p.score, p.beers);
  return table;
}

std::vector<std::string> Names(const RankingTable& table) {
  std::vector<std::string> names;
  for (int i = 0; i < kRankedPlayers; ++i) names.push_back(table.Entries[i].Name);
  return names;
}

TEST(Ranking, HighestFirstTiesKeepFileOrderZeroNeverPushesOutWaiting) {
  RankingTable table =
      Rank({{"Ann", 5, 0}, {"Bob", 9, 1}, {"Cid", 5, 2}, {"Dee", 0, 4}, {"Eve", -3, 0}, {"Fay", 9, 0}});
  // Fay comes last but passes Ann and Cid, stopping below Bob, who also has 9. Dee's 0 and Eve's
  // -3 don't beat the 0 of a waiting place.
  std::vector<std::string> expected = {"Bob",     "Fay",     "Ann",     "Cid",     "Waiting",
                                       "Waiting", "Waiting", "Waiting", "Waiting", "Waiting"};
  EXPECT_EQ(Names(table), expected);
}

TEST(Ranking, FullListKeepsTheTenHighestAndBigScoresStayWhole) {
  std::vector<Player> players;
  for (int i = 0; i < 15; ++i) {
    const std::string number = std::to_string(i);
    players.push_back({"P" + number, 100 + i, i});
  }
  players.insert(players.begin(), {"Big", 70000, 70000});  // beers: low 16 bits of 70000 = 4464
  RankingTable table = Rank(players);
  EXPECT_EQ(table.Entries[0].Name, "Big");
  EXPECT_EQ(table.Entries[0].Score, 70000);
  EXPECT_EQ(table.Entries[0].Beers, 4464);
  EXPECT_EQ(table.Entries[1].Name, "P14");
  EXPECT_EQ(table.Entries[9].Name, "P6");  // P0..P5 fell off

  // Rising scores make each newcomer enter at the top, so Big is moved down twice. 40000 is above
  // 32767 and would turn negative if a move copied it through 16 bits.
  RankingTable pushedDown = Rank({{"Big", 40000, 0}, {"A", 50000, 0}, {"B", 60000, 0}});
  EXPECT_EQ(pushedDown.Entries[2].Name, "Big");
  EXPECT_EQ(pushedDown.Entries[2].Score, 40000);
}

TEST(Ranking, TotalBeersAreTakenAsSixteenBitSigned) {
  RankingTable table = Rank({{"Neg", 1, 40000}});
  EXPECT_EQ(table.Entries[0].Beers, 40000 - 65536);
}

// The percentage is score * 100 / (score + beers): 2 and 1 give 200 / 3 = 66, -1 and 3 give -100 /
// 2 = -50. A sum of zero, as in 5 and -5, has to give 0 instead of a division.
TEST(RankPercent, TruncatesTowardZero) {
  const struct {
    int32_t score;
    int16_t beers;
    int64_t percent;
  } cases[] = {{3, 1, 75},  {2, 1, 66}, {0, 5, 0},    {0, 0, 0},
               {1, 0, 100}, {1, 2, 33}, {-1, 3, -50}, {5, -5, 0}};
  for (auto c : cases) EXPECT_EQ(RankPercent(c.score, c.beers), c.percent) << c.score << "/" << c.beers;
}

TEST(AsciiBulletin, LayoutLineByLine) {
  RankingTable table = Rank({{"Alice Cooper", 3, 1}, {"Thirty Five Characters Long Name Xy", 123456789, 2}});
  std::vector<std::string> lines = CrLfLines(AsciiBulletinText(table, kProduct));
  ASSERT_EQ(lines.size(), 18u);  // 17 lines and nothing after the last line end
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], std::string(29, ' ') + "Frothwit Door Ver 1.10");
  EXPECT_EQ(lines[2], std::string(34, ' ') + "Top Belchers");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "Name                                     Score     Beers   Percent");
  EXPECT_EQ(lines[5], "=================================== ========== ========= =========");
  // Nine digits overrun the eight-wide score column, so this line is 67 wide. The score times 100
  // no longer fits 32 bits.
  EXPECT_EQ(lines[6], "Thirty Five Characters Long Name Xy   123456789         2       99%");
  EXPECT_EQ(lines[7], "Alice Cooper                                 3         1       75%");
  for (int i = 8; i < 16; ++i)
    EXPECT_EQ(lines[i], "Waiting                                      0         0        0%");
  EXPECT_EQ(lines[16], "");
  EXPECT_EQ(lines[17], "");
  // The score column starts at column 39 and the line is 66 wide.
  EXPECT_EQ(lines[7].size(), 66u);
  EXPECT_EQ(lines[7].find("       3"), 38u);
}

TEST(AnsiBulletin, LayoutLineByLineWithoutFinalLineEnd) {
  RankingTable table = Rank({{"Bob", 2, 1}});
  std::vector<std::string> lines = CrLfLines(AnsiBulletinText(table, kProduct));
  // One less than the plain bulletin: there is no "=" ruler, so players start at index 5.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "\033[0m\033[2J\033[1;37m\033[44m\033[K");
  EXPECT_EQ(lines[1], std::string(29, ' ') + "Frothwit Door Ver 1.10\033[K");
  EXPECT_EQ(lines[2], std::string(34, ' ') + "Top Belchers\033[K");
  EXPECT_EQ(lines[3], "\033[K");
  EXPECT_EQ(lines[4],
            "\033[0;34m\033[47mName                                     Score     Beers   Percent\033[K");
  EXPECT_EQ(lines[5],
            "\033[0;32mBob                                   \033[1;31m       2\033[0;35m         "
            "1\033[1;34m       66%");
  EXPECT_EQ(lines[6],
            "\033[0;32mWaiting                               \033[1;31m       0\033[0;35m         "
            "0\033[1;34m        0%");
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(lines[16], "\033[0m");
}

TEST(Bulletins, ProductIndentNeverNegative) {
  RankingTable table = Rank({});
  std::string longProduct(100, 'x');
  EXPECT_EQ(CrLfLines(AsciiBulletinText(table, longProduct))[1], longProduct);
  // The indent is 40 less half the length, rounded down: 40 - 1 = 39 here, while 100 characters
  // would give -10 and get none.
  EXPECT_EQ(CrLfLines(AsciiBulletinText(table, "abc"))[1], std::string(39, ' ') + "abc");
}

}  // namespace
