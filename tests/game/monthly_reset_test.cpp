// The monthly reset through whole sessions on chosen dates, the rule for
// stamping GAMEINFO.FW, and several processes reaching play in a new month
// at once.
#include "game/monthly_reset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>

#include "game/game_state.h"
#include "platform/process/clock.h"
#include "tests/game/game_fixture.h"

namespace {

// Lies far from the simulated dates, so the OLDSCORE checks can tell a modification time that was
// carried over from one set at the reset.
constexpr time_t kBulletinTime = 946684800;  // 2000-01-01 00:00:00 UTC

// Gives -1 when stat fails, so a missing file cannot pass for one dated kBulletinTime.
time_t ModifiedAt(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtime;
}

struct MonthCase {
  const char* name;
  const char* stamp;  // GAMEINFO.FW's line, or nullptr for no file
  int year, month, day;
  // monthlyReset goes into the configuration, while resets is the outcome expected from it
  // together with the stamp and the date.
  bool monthlyReset;
  bool resets;
};

class MonthChangeTest : public GameFixture, public ::testing::WithParamInterface<MonthCase> {
 protected:
  // The counters start non-zero so that clearing them shows. Score and TotalBeers also depend on
  // n: record 2 has 42 and 22, so values landing in the wrong record are noticed.
  static PlayerRec Scored(int16_t n, const std::string& name) {
    PlayerRec p = Known(n, name);
    p.BeersToday = 5;
    p.LastQuestion = 7;
    p.Score = 40 + n;
    p.TotalBeers = 20 + n;
    p.RightInARow = 3;
    p.LastDate = "01/01/1999";  // an earlier day: the daily counters go anyway
    p.Recycled = true;
    p.RevealsToday = 2;
    return p;
  }
  // The effect of a reset on a stored record: four counters go to zero, while LastQuestion,
  // LastDate, Recycled and RevealsToday stay as they were.
  static PlayerRec Cleared(PlayerRec p) {
    p.BeersToday = 0;
    p.Score = 0;
    p.TotalBeers = 0;
    p.RightInARow = 0;
    return p;
  }
};

// SameMonthAYearLater expects no reset from March 2023 to March 2024: the month number decides,
// not the year. A missing stamp or an empty line counts as a new month.
const MonthCase kMonthCases[] = {
    {"NewYear", "12/31/2024", 2025, 1, 1, true, true},
    {"SameMonthAYearLater", "03/15/2023", 2024, 3, 2, true, false},
    {"ResetOff", "02/28/2024", 2024, 3, 15, false, false},
    {"FirstRunWithoutFile", nullptr, 2024, 3, 15, true, true},
    {"EmptyFile", "", 2024, 3, 15, true, true},
};

TEST_P(MonthChangeTest, FirstSessionThatReachesPlay) {
  const MonthCase& c = GetParam();
  platform::UseSimulatedClock(c.year, c.month, c.day, 10, 0, 30);
  char today[16];
  std::snprintf(today, sizeof today, "%02d/%02d/%04d", c.month, c.day, c.year);
  WriteConfig(c.monthlyReset);
  if (c.stamp) {
    // An empty stamp still gives a file holding a bare line end, unlike nullptr, which leaves no
    // file at all.
    WriteFile("GAMEINFO.FW", std::string(c.stamp) + "\r\n");
  } else {
    std::filesystem::remove("GAMEINFO.FW");
  }
  MakeBankRightAnswers({1, 1});
  MakePlayers({Scored(1, "Ann Other"), Scored(2, "Cal Caller"), Scored(3, "Zed Last")});
  WriteFile("BULLET10.ASC", "last month, plain\r\n");
  WriteFile("BULLET10.ANS", "last month, ansi");
  struct utimbuf old = {kBulletinTime, kBulletinTime};
  // Must follow the writing, which sets the modification time afresh.
  utime("BULLET10.ASC", &old);
  utime("BULLET10.ANS", &old);

  Login("Cal Caller", true);
  Stop();
  EXPECT_EQ(Run(), 0);
  // Ends the test here if the session stopped early, since snapshots[3] would then be out of
  // range.
  ASSERT_GE(snapshots.size(), 4u);
  // The menu's first score line already shows what the month left.
  std::string scoreRow = Row(snapshots[3], 15);
  // Both texts are 17 characters long, the number padded on the left. The caller is record 2, so
  // an untouched score is 40 + 2 = 42.
  EXPECT_EQ(scoreRow.substr(0, 17), c.resets ? "Your Score:     0" : "Your Score:    42") << scoreRow;

  std::vector<PlayerRec> players = Players();
  ASSERT_EQ(players.size(), 3u);
  for (int16_t n = 1; n <= 3; ++n) {
    PlayerRec expected = Scored(n, players[n - 1].Name);
    if (c.resets) expected = Cleared(expected);
    // These fields change with the new day, reset or not. Without a reset the caller keeps Score
    // 42 and TotalBeers 22, and LastQuestion and Recycled stay in either case.
    if (n == 2) {  // the caller: a new day too, and stamped today
      expected.BeersToday = 0;
      expected.RightInARow = 0;
      expected.RevealsToday = 0;
      expected.LastDate = today;
    }
    EXPECT_EQ(players[n - 1], expected) << n;
  }
  // Expected in all five cases: reaching play and ending the session leaves today's date even
  // where nothing was reset.
  EXPECT_EQ(ReadFile("GAMEINFO.FW"), std::string(today) + "\r\n");
  if (c.resets) {
    EXPECT_EQ(ReadFile("OLDSCORE.ASC"), "last month, plain\r\n");
    EXPECT_EQ(ReadFile("OLDSCORE.ANS"), "last month, ansi");
    EXPECT_EQ(ModifiedAt("OLDSCORE.ASC"), kBulletinTime);
    EXPECT_EQ(ModifiedAt("OLDSCORE.ANS"), kBulletinTime);
  } else {
    EXPECT_FALSE(FileExists("OLDSCORE.ASC"));
    EXPECT_FALSE(FileExists("OLDSCORE.ANS"));
  }
}
INSTANTIATE_TEST_SUITE_P(Dates, MonthChangeTest, ::testing::ValuesIn(kMonthCases),
                         [](const ::testing::TestParamInfo<MonthCase>& info) { return info.param.name; });

// Derives from MonthChangeTest for the sake of Scored. Its tests use TEST_F and have no parameter,
// so they must not call GetParam.
class StampRuleTest : public MonthChangeTest {};

// The session ends before play, so neither the reset nor the stamp may happen: a stamp of April
// here would hide the new month from the next player, whose scores would then stay.
TEST_F(StampRuleTest, DecliningNewcomerLeavesTheNewMonthToTheNextPlayer) {
  platform::UseSimulatedClock(2024, 4, 2, 9, 0, 0);
  WriteFile("GAMEINFO.FW", "03/30/2024\r\n");
  MakeBankRightAnswers({1});
  MakePlayers({Scored(1, "Ann Other")});
  Login("Shy Guest", true);
  At("(y/N): ", "n\r");
  At(kAnyKey, " ");
  At(kAnyKey, " ");
  Run();
  EXPECT_EQ(StepsDone(), 6u);
  EXPECT_EQ(ReadFile("GAMEINFO.FW"), "03/30/2024\r\n");
  EXPECT_EQ(Players().at(0), Scored(1, "Ann Other"));  // not reset, and no new player
}

TEST_F(StampRuleTest, EndOfSessionStampsOnlyWithinTheStampedMonthUnlessResetIsOff) {
  const struct {
    const char* before;
    bool monthlyReset;
    const char* after;
  } cases[] = {
      {"04/01/2024\r\n", true, "04/02/2024\r\n"},   // the same month: the date moves on
      {"03/31/2024\r\n", true, "03/31/2024\r\n"},   // April not yet reset: left for the next player
      {"03/31/2024\r\n", false, "04/02/2024\r\n"},  // no resets: always today
      {"", true, ""},                               // no file: none made
  };
  platform::UseSimulatedClock(2024, 4, 2, 9, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    std::filesystem::remove("GAMEINFO.FW");
    // An empty text means that no file is written, which is the last case. The comparison below
    // likewise reads a missing file as an empty text.
    if (*c.before) WriteFile("GAMEINFO.FW", c.before);
    Game().Config.MonthlyReset = c.monthlyReset;
    StampGameInfo();
    EXPECT_EQ(FileExists("GAMEINFO.FW") ? ReadFile("GAMEINFO.FW") : "", c.after);
  }
}

TEST_F(StampRuleTest, NewMonthIsResetOnceAndStampedAtOnce) {
  platform::UseSimulatedClock(2024, 5, 1, 0, 0, 5);
  WriteFile("GAMEINFO.FW", "04/30/2024\r\n");
  MakePlayers({Scored(1, "Ann Other")});
  Game().Config.MonthlyReset = true;
  // No session runs here, so the test opens the player file itself before CheckNewMonth works on
  // the records.
  ASSERT_EQ(OpenPlayerFile(Game().Players), 0);
  CheckNewMonth();
  EXPECT_EQ(ReadFile("GAMEINFO.FW"), "05/01/2024\r\n");
  EXPECT_EQ(Players().at(0).Score, 0);
  // A score of the new month, then another node's check: nothing is reset.
  PlayerRec p = Players().at(0);
  p.Score = 3;
  ASSERT_EQ(WritePlayer(Game().Players, p), 0);
  // The first check left 05/01/2024 in the file, so this one finds the current month and must
  // leave the 3 alone.
  CheckNewMonth();
  EXPECT_EQ(Players().at(0).Score, 3);
  ClosePlayerFile(Game().Players);
}

// The score starts at 41, is cleared once and then gains one point from each of the 16 processes.
// A second reset would wipe points already saved and leave fewer than 16.
TEST_F(StampRuleTest, NodesStartingTogetherInANewMonthResetItOnlyOnce) {
  platform::UseSimulatedClock(2024, 6, 1, 0, 0, 5);
  WriteFile("GAMEINFO.FW", "05/31/2024\r\n");
  MakePlayers({Scored(1, "Ann Other")});
  const int nodes = 16;
  std::vector<pid_t> children;
  for (int i = 0; i < nodes; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      // Each node: play start, then one right answer saved under the lock.
      Game().Config.MonthlyReset = true;
      // Opened after the fork, so each process opens the file for itself. The exit codes 2, 3 and
      // 4 tell which step failed.
      if (OpenPlayerFile(Game().Players) != 0) _exit(2);
      CheckNewMonth();
      // Reading, adding and writing must be one step to the other nodes: two that both read 4
      // would both write 5, and a point would be lost.
      EXPECT_EQ(LockPlayerFile(Game().Players), 0);
      PlayerRec p;
      if (ReadPlayer(Game().Players, 1, p) != 0) _exit(3);
      ++p.Score;
      if (WritePlayer(Game().Players, p) != 0) _exit(4);
      EXPECT_EQ(UnlockPlayerFile(Game().Players), 0);
      // Leaves the child at once, so it neither goes on with the loop and forks further nodes nor
      // runs the parent's test clean-up.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal fails here too, as WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Players().at(0).Score, nodes);  // no node's point cleared by a later reset
  EXPECT_EQ(ReadFile("GAMEINFO.FW"), "06/01/2024\r\n");
}

}  // namespace
