// Whole-file passes over PLAYERS.DAT (the scan and the monthly clearing) and
// the answer counters of QUESTION.DAT, on real files and with several
// processes counting at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/player_scan.h"
#include "common/question_counts.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class PlayerPassesTest : public ScratchDirTest {};

// Each field follows from n, so a test can build the record it expects instead of reading it from
// the file. Player(7), for example, has 7 beers today, last question 21, score 49, 35 beers in
// total and 3 reveals.
PlayerRec Player(int n) {
  PlayerRec p;
  p.RecordNo = static_cast<int16_t>(n);
  p.Name = "Player " + std::to_string(n);
  p.BeersToday = static_cast<uint8_t>(n % 13);
  p.LastQuestion = n * 3;
  p.Score = n * 7;
  p.TotalBeers = n * 5;
  p.RightInARow = static_cast<uint8_t>(n % 10);
  p.LastDate = "03/15/2024";
  p.Recycled = n % 2;
  p.RevealsToday = static_cast<uint8_t>(n % 4);
  return p;
}

// PLAYERS.DAT with record 0 and players 1..count-1; `noise` fills the unused
// bytes after each text, which a whole-file pass must keep.
std::string PlayerFileBytes(int count, bool noise) {
  std::string bytes;
  for (int n = 0; n < count; ++n) {
    PlayerBytes record = EncodePlayer(n == 0 ? DoorEmptyPlayer() : Player(n));
    if (noise && n > 0) {
      // Byte 2 holds the name's length and the text starts at 3, in a field that ends at 37. For
      // "Player 5", 8 characters long, the noise fills bytes 11 to 37.
      for (size_t i = 2 + 1 + record[2]; i < 38; ++i) record[i] = 0xA5;
      for (size_t i = 52 + 1 + record[52]; i < 63; ++i) record[i] = 0x5A;
    }
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

TEST_F(PlayerPassesTest, ScanVisitsEveryPlayerInOrderAcrossBlocks) {
  const int count = 2500;  // several blocks of the pass and a partial one
  // The trailing text is shorter than a record; the scan must pass over it and still return 0.
  Put("PLAYERS.DAT", PlayerFileBytes(count, false) + "partial record");
  PlayerFile players;
  ASSERT_EQ(OpenPlayerFile(players), 0);
  std::vector<PlayerRec> seen;
  EXPECT_EQ(ScanPlayers(players,
                        [&](const PlayerRec& p) {
                          seen.push_back(p);
                          return true;
                        }),
            0);
  ASSERT_EQ(seen.size(), static_cast<size_t>(count - 1));
  // The list starts with player 1, as record 0 isn't handed to the callback, hence the shift by
  // one.
  for (int n = 1; n < count; ++n) ASSERT_EQ(seen[n - 1], Player(n)) << n;

  int visits = 0;
  // Returning false ends the scan early without making it an error: visits 1 to 4 return true, the
  // fifth returns false and is the last.
  EXPECT_EQ(ScanPlayers(players, [&](const PlayerRec&) { return ++visits < 5; }), 0);
  EXPECT_EQ(visits, 5);
  ClosePlayerFile(players);
}

TEST_F(PlayerPassesTest, ScanOfAFileWithRecordZeroOnlyVisitsNothing) {
  Put("PLAYERS.DAT", PlayerFileBytes(1, false));
  PlayerFile players;
  ASSERT_EQ(OpenPlayerFile(players), 0);
  int visits = 0;
  EXPECT_EQ(ScanPlayers(players, [&](const PlayerRec&) { return ++visits > 0; }), 0);
  EXPECT_EQ(visits, 0);
  ClosePlayerFile(players);
}

TEST_F(PlayerPassesTest, FindTakesTheFirstExactMatch) {
  const int count = 1200;
  std::string bytes = PlayerFileBytes(count, true);
  // A second "Player 5" further on, and a damaged length byte (above 35).
  PlayerRec twin = Player(1100);
  twin.Name = "Player 5";
  PlayerBytes twinBytes = EncodePlayer(twin);
  bytes.replace(1100 * kPlayerRecSize, kPlayerRecSize, std::string(twinBytes.begin(), twinBytes.end()));
  bytes[1150 * kPlayerRecSize + 2] = static_cast<char>(200);
  Put("PLAYERS.DAT", bytes);
  PlayerFile players;
  ASSERT_EQ(OpenPlayerFile(players), 0);
  PlayerRec found;
  ASSERT_TRUE(FindPlayerByName(players, "Player 5", found));
  // The twin differs in RecordNo and the counters, so this equality shows that record 5 was
  // returned, not 1100.
  EXPECT_EQ(found, Player(5));
  ASSERT_TRUE(FindPlayerByName(players, "Player 1199", found));
  EXPECT_EQ(found.RecordNo, 1199);
  EXPECT_FALSE(FindPlayerByName(players, "player 5", found));
  EXPECT_FALSE(FindPlayerByName(players, "Player 1200", found));
  EXPECT_FALSE(FindPlayerByName(players, "", found));
  ClosePlayerFile(players);
}

TEST_F(PlayerPassesTest, MonthlyClearingChangesOnlyTheFourCounters) {
  const int count = 1500;
  const std::string before = PlayerFileBytes(count, true) + "tail";
  Put("PLAYERS.DAT", before);
  PlayerFile players;
  ASSERT_EQ(OpenPlayerFile(players), 0);
  EXPECT_EQ(ClearMonthlyCounters(players), 0);
  ClosePlayerFile(players);

  // The expected bytes are patched by hand, without the record encoder, so everything not patched
  // must survive: record 0, the noise, the tail and bytes 39 to 42 between the counters.
  std::string expected = before;
  for (int n = 1; n < count; ++n) {
    size_t at = static_cast<size_t>(n) * kPlayerRecSize;
    expected[at + 38] = 0;                               // BeersToday
    expected.replace(at + 43, 8, std::string(8, '\0'));  // Score, TotalBeers
    expected[at + 51] = 0;                               // RightInARow
  }
  EXPECT_EQ(Get("PLAYERS.DAT"), expected);
}

TEST_F(PlayerPassesTest, ClearingAPlayerInMemoryKeepsTheRest) {
  PlayerRec p = Player(7);
  ClearMonthlyCounters(p);
  PlayerRec expected = Player(7);
  expected.BeersToday = 0;
  expected.Score = 0;
  expected.TotalBeers = 0;
  expected.RightInARow = 0;
  EXPECT_EQ(p, expected);
}

QuestionRec Question(int n) {
  QuestionRec q = EmptyQuestion();
  q.RecordNo = static_cast<int16_t>(n);
  q.QuestionLine1 = "Question " + std::to_string(n);
  q.Answers[0] = "Yes";
  q.Answers[1] = "No";
  q.TimesRight = static_cast<int16_t>(n);
  q.TimesWrong = static_cast<int16_t>(10 * n);
  // A nonzero reserved byte would show up in the file comparison if counting an answer cleared it.
  q.Reserved[5] = 0x77;
  return q;
}

// The count includes record 0, so 4 makes questions 1 to 3. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void MakeQuestionFile(int count) {
  QuestionFile questions;
  ASSERT_EQ(CreateQuestionFile(questions, EmptyQuestion()), 0);
  for (int n = 1; n < count; ++n) ASSERT_EQ(WriteQuestion(questions, Question(n)), 0);
  CloseQuestionFile(questions);
}

TEST_F(PlayerPassesTest, CountAnswerChangesOnlyTheCounterOnDisk) {
  MakeQuestionFile(4);
  std::string before = Get("QUESTION.DAT");
  QuestionFile questions;
  ASSERT_EQ(OpenQuestionFile(questions), 0);
  int16_t right = 0, wrong = 0;
  // Both counters come back whichever one is raised: question 2 starts at 2 right and 20 wrong, so
  // a right answer gives 3 and 20.
  ASSERT_EQ(CountAnswer(questions, 2, true, right, wrong), 0);
  EXPECT_EQ(right, 3);
  EXPECT_EQ(wrong, 20);
  ASSERT_EQ(CountAnswer(questions, 2, false, right, wrong), 0);
  EXPECT_EQ(right, 3);
  EXPECT_EQ(wrong, 21);
  EXPECT_EQ(CountAnswer(questions, 9, true, right, wrong), 100);  // no such record: nothing written
  CloseQuestionFile(questions);

  std::string expected = before;
  // The counters are 16-bit with the low byte first, at 459 and 461. The new values 3 and 21 fit
  // in that byte, so the high bytes stay zero.
  expected[2 * kQuestionRecSize + 459] = 3;
  expected[2 * kQuestionRecSize + 461] = 21;
  EXPECT_EQ(Get("QUESTION.DAT"), expected);
}

TEST_F(PlayerPassesTest, CountersWrapAsSixteenBitNumbers) {
  MakeQuestionFile(2);
  QuestionFile questions;
  ASSERT_EQ(OpenQuestionFile(questions), 0);
  QuestionRec q = Question(1);
  // The largest 16-bit value: one more right answer gives -32768 and still returns 0.
  q.TimesRight = 32767;
  ASSERT_EQ(WriteQuestion(questions, q), 0);
  int16_t right = 0, wrong = 0;
  ASSERT_EQ(CountAnswer(questions, 1, true, right, wrong), 0);
  EXPECT_EQ(right, -32768);
  CloseQuestionFile(questions);
}

TEST_F(PlayerPassesTest, AnswersCountedByManyProcessesAtOnceAreAllKept) {
  MakeQuestionFile(3);
  const int processes = 12, answers = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    pid_t pid = fork();
    if (pid == 0) {
      // Each child opens the file itself, so that it counts through its own handle, as separate
      // programs would.
      QuestionFile questions;
      if (OpenQuestionFile(questions) != 0) _exit(2);
      int16_t right, wrong;
      for (int i = 0; i < answers; ++i) {
        if (CountAnswer(questions, 1 + (i % 2), (i + p) % 3 != 0, right, wrong) != 0) _exit(3);
      }
      // _exit ends the child here, before it could run the rest of the test or the parent's exit
      // handlers.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The expected totals, counted the same way.
  int right[3] = {0, 0, 0}, wrong[3] = {0, 0, 0};
  for (int p = 0; p < processes; ++p) {
    for (int i = 0; i < answers; ++i) {
      // (Written out: GCC 12 with the sanitizers miscounts the same sum
      // written as one conditional-array expression.)
      if ((i + p) % 3 != 0) {
        ++right[1 + (i % 2)];
      } else {
        ++wrong[1 + (i % 2)];
      }
    }
  }
  QuestionFile questions;
  ASSERT_EQ(OpenQuestionFile(questions), 0);
  for (int n = 1; n <= 2; ++n) {
    QuestionRec q;
    ASSERT_EQ(ReadQuestion(questions, n, q), 0);
    // The starting value plus the counted answers. For each i, 4 of the 12 processes answer wrong,
    // so question 1 ends at 1 + 800 = 801 right and 10 + 400 = 410 wrong; a lost update would
    // leave less.
    EXPECT_EQ(q.TimesRight, n + right[n]);
    EXPECT_EQ(q.TimesWrong, 10 * n + wrong[n]);
    EXPECT_EQ(q.QuestionLine1, Question(n).QuestionLine1);
  }
  CloseQuestionFile(questions);
}

}  // namespace
