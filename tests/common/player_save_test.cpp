// Saving the door's player and counting its answers while the utility moves
// records under it, another node adds the same name, the file is full or the
// disk fails: no write lands on another player's record and a failed append
// leaves the file as it was.
#include "common/player_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/player_scan.h"
#include "common/question_counts.h"
#include "platform/files/file_faults.h"
#include "tests/support/scratch_dir.h"

namespace {

PlayerRec Named(int n, const std::string& name, int score) {
  PlayerRec p;
  p.RecordNo = static_cast<int16_t>(n);
  p.Name = name;
  p.Score = score;
  p.LastDate = "03/15/2024";
  return p;
}

// PLAYERS.DAT holding record 0 and the players named, in order, each with
// its position as RecordNo (as the utility leaves it after compacting).
std::string PlayerBytesOf(const std::vector<std::string>& names) {
  std::string bytes;
  PlayerBytes zero = EncodePlayer(DoorEmptyPlayer());
  bytes.append(reinterpret_cast<const char*>(zero.data()), zero.size());
  for (size_t i = 0; i < names.size(); ++i) {
    PlayerBytes record = EncodePlayer(Named(static_cast<int>(i) + 1, names[i], 10 + static_cast<int>(i)));
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

std::vector<PlayerRec> AllPlayers(const PlayerFile& f) {
  std::vector<PlayerRec> players;
  EXPECT_EQ(ScanPlayers(f,
                        [&](const PlayerRec& p) {
                          players.push_back(p);
                          return true;
                        }),
            0);
  return players;
}

class PlayerSaveTest : public ScratchDirTest {
 protected:
  void TearDown() override {
    platform::ClearFaultPlan();
    ClosePlayerFile(door);
    ScratchDirTest::TearDown();
  }
  void Open(const std::vector<std::string>& names) {
    Put("PLAYERS.DAT", PlayerBytesOf(names));
    ASSERT_EQ(OpenPlayerFile(door), 0);
  }
  PlayerFile door;
};

TEST_F(PlayerSaveTest, PlayerWhoseRecordMovedIsWrittenWhereItIsNow) {
  Open({"Ann", "Bob", "Cid"});
  PlayerRec bob;
  ASSERT_EQ(ReadPlayer(door, 2, bob), 0);
  // The utility deletes Ann: Bob and Cid move down one, the file shrinks.
  Put("PLAYERS.DAT", PlayerBytesOf({"Bob", "Cid"}));
  bob.Score = 99;
  bool isNew = false;
  PlayerSaveResult saved = SaveDoorPlayer(door, bob, isNew);
  EXPECT_EQ(saved.outcome, PlayerSaveOutcome::kSaved);
  EXPECT_EQ(bob.RecordNo, 1);
  std::vector<PlayerRec> players = AllPlayers(door);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].Name, "Bob");
  EXPECT_EQ(players[0].Score, 99);
  EXPECT_EQ(players[1].Name, "Cid");  // not overwritten
  EXPECT_EQ(players[1].Score, 11);
}

TEST_F(PlayerSaveTest, PlayerDeletedWhilePlayingStaysDeleted) {
  Open({"Ann", "Bob", "Cid"});
  PlayerRec bob;
  ASSERT_EQ(ReadPlayer(door, 2, bob), 0);
  const std::string afterDelete = PlayerBytesOf({"Ann", "Cid"});
  Put("PLAYERS.DAT", afterDelete);
  bob.Score = 99;
  bool isNew = false;
  EXPECT_EQ(SaveDoorPlayer(door, bob, isNew).outcome, PlayerSaveOutcome::kGone);
  EXPECT_EQ(Get("PLAYERS.DAT"), afterDelete);
}

TEST_F(PlayerSaveTest, NewNameAddedByAnotherNodeMeanwhileIsWrittenThereNotAddedTwice) {
  Open({"Ann"});
  PlayerRec mine = Named(2, "Dee", 5);
  bool isNew = true;
  // Another node adds Dee first.
  Put("PLAYERS.DAT", PlayerBytesOf({"Ann", "Dee"}));
  EXPECT_EQ(SaveDoorPlayer(door, mine, isNew).outcome, PlayerSaveOutcome::kJoined);
  EXPECT_FALSE(isNew);
  std::vector<PlayerRec> players = AllPlayers(door);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1].Score, 5);
}

TEST_F(PlayerSaveTest, SameNewNameOnEightNodesAtOnceMakesOneRecord) {
  Open({"Ann"});
  ClosePlayerFile(door);
  std::vector<pid_t> children;
  for (int node = 0; node < 8; ++node) {
    pid_t pid = fork();
    if (pid == 0) {
      PlayerFile f;
      if (OpenPlayerFile(f) != 0) _exit(2);
      PlayerRec p = Named(2, "Same Name", node);
      bool isNew = true;
      PlayerSaveResult saved = SaveDoorPlayer(f, p, isNew);
      _exit(saved.code == 0 ? 0 : 3);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(OpenPlayerFile(door), 0);
  std::vector<PlayerRec> players = AllPlayers(door);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1].Name, "Same Name");
  EXPECT_EQ(players[1].RecordNo, 2);
}

TEST_F(PlayerSaveTest, FullFileTakesNoNewPlayer) {
  std::vector<std::string> names;
  for (int i = 1; i <= 32767; ++i) {
    const std::string number = std::to_string(i);
    names.push_back("P" + number);
  }
  Open(names);
  EXPECT_TRUE(PlayerFileFull(door));
  const off_t before = static_cast<off_t>(Get("PLAYERS.DAT").size());
  PlayerRec newcomer = Named(0, "Newcomer", 0);
  newcomer.RecordNo = 32767;  // what the door gives a new player: the old count
  bool isNew = true;
  PlayerSaveResult saved = SaveDoorPlayer(door, newcomer, isNew);
  EXPECT_EQ(saved.outcome, PlayerSaveOutcome::kFull);
  EXPECT_NE(saved.code, 0);
  EXPECT_TRUE(isNew);
  struct stat st;
  ASSERT_EQ(stat("PLAYERS.DAT", &st), 0);
  EXPECT_EQ(st.st_size, before);
}

// A failing disk at a new player's first save, for every write the save
// makes: the failure is reported and the file keeps its old bytes (never a
// stray part of a record); the next save, with the disk well, adds it.
TEST_F(PlayerSaveTest, FailedAppendLeavesTheFileAsItWas) {
  for (int err : {ENOSPC, EIO}) {
    SCOPED_TRACE(err);
    Open({"Ann", "Bob"});
    const std::string before = Get("PLAYERS.DAT");
    PlayerRec newcomer = Named(3, "Dee", 1);
    bool isNew = true;
    platform::SetFaultPlan({platform::FaultOp::kWrite, 1, err});
    PlayerSaveResult saved = SaveDoorPlayer(door, newcomer, isNew);
    EXPECT_TRUE(platform::FaultFired());
    EXPECT_EQ(saved.outcome, PlayerSaveOutcome::kFailed);
    EXPECT_EQ(saved.code, 101);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(Get("PLAYERS.DAT"), before);
    platform::ClearFaultPlan();
    EXPECT_EQ(SaveDoorPlayer(door, newcomer, isNew).outcome, PlayerSaveOutcome::kAdded);
    EXPECT_EQ(AllPlayers(door).size(), 3u);
    ClosePlayerFile(door);
  }
}

// --- answers counted on the question that was asked ---------------------------

QuestionRec Asked(int n) {
  QuestionRec q = EmptyQuestion();
  q.RecordNo = static_cast<int16_t>(n);
  q.QuestionLine1 = "Question " + std::to_string(n);
  for (int k = 0; k < 4; ++k) q.Answers[k] = "Answer " + std::to_string(n) + static_cast<char>('A' + k);
  return q;
}

std::string BankOf(const std::vector<int>& numbers) {
  std::string bytes;
  QuestionBytes zero = EncodeQuestion(EmptyQuestion());
  bytes.append(reinterpret_cast<const char*>(zero.data()), zero.size());
  for (size_t i = 0; i < numbers.size(); ++i) {
    QuestionRec q = Asked(numbers[i]);
    q.RecordNo = static_cast<int16_t>(i + 1);
    QuestionBytes record = EncodeQuestion(q);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

class AnswerCountTest : public ScratchDirTest {};

TEST_F(AnswerCountTest, AnswerGoesToTheQuestionAskedWhereverItIsNow) {
  struct Case {
    const char* label;
    std::vector<int> bankAfter;  // the bank once the sysop is done, by question
    int32_t countedAt;           // where question 2's answer lands (0: nowhere)
  };
  const Case cases[] = {
      {"nothing moved", {1, 2, 3}, 2},
      {"question before it deleted", {2, 3}, 1},
      {"bank shuffled", {3, 1, 2}, 3},
      {"question itself deleted", {1, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Put("QUESTION.DAT", BankOf({1, 2, 3}));
    QuestionFile door;
    ASSERT_EQ(OpenQuestionFile(door), 0);
    QuestionRec asked;
    ASSERT_EQ(ReadQuestion(door, 2, asked), 0);
    Put("QUESTION.DAT", BankOf(c.bankAfter));
    int16_t right = 0, wrong = 0;
    int32_t countedAt = -1;
    EXPECT_EQ(CountAnswerOn(door, asked, true, right, wrong, countedAt), 0);
    EXPECT_EQ(countedAt, c.countedAt);
    int32_t count = 0;
    EXPECT_EQ(QuestionRecordCount(door, count), 0);
    for (int32_t n = 1; n < count; ++n) {
      QuestionRec q;
      ASSERT_EQ(ReadQuestion(door, n, q), 0);
      EXPECT_EQ(q.TimesRight, n == c.countedAt ? 1 : 0) << "question at " << n;
    }
    CloseQuestionFile(door);
  }
}

// The sysop edits the question while the caller has it on screen: the
// answer is counted on it where it stands. Only a question that is gone
// (another question in its place) loses the answer.
TEST_F(AnswerCountTest, AnswerToAnEditedQuestionIsCountedOnIt) {
  struct Case {
    const char* label;
    void (*edit)(QuestionRec&);
    bool counted;
  };
  const Case cases[] = {
      {"a typo in an answer", [](QuestionRec& q) { q.Answers[1] = "Answer 2b"; }, true},
      {"the question reworded", [](QuestionRec& q) { q.QuestionLine1 = "Which is question two?"; }, true},
      {"a second line added", [](QuestionRec& q) { q.QuestionLine2 = "(think hard)"; }, true},
      {"the right answer changed", [](QuestionRec& q) { q.CorrectAnswer = 3; }, true},
      {"every answer rewritten, the text kept",
       [](QuestionRec& q) {
         for (std::string& answer : q.Answers) answer += " (new)";
         q.CorrectAnswer = 4;
       },
       true},
      {"a wholly other question in its place",
       [](QuestionRec& q) {
         q.QuestionLine1 = "Another question";
         for (std::string& answer : q.Answers) answer = "Other " + answer;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Put("QUESTION.DAT", BankOf({1, 2, 3}));
    QuestionFile door;
    ASSERT_EQ(OpenQuestionFile(door), 0);
    QuestionRec asked;
    ASSERT_EQ(ReadQuestion(door, 2, asked), 0);
    QuestionRec edited = asked;
    c.edit(edited);
    ASSERT_EQ(WriteQuestion(door, edited), 0);
    int16_t right = 0, wrong = 0;
    int32_t countedAt = -1;
    EXPECT_EQ(CountAnswerOn(door, asked, false, right, wrong, countedAt), 0);
    EXPECT_EQ(countedAt, c.counted ? 2 : 0);
    QuestionRec after;
    ASSERT_EQ(ReadQuestion(door, 2, after), 0);
    EXPECT_EQ(after.TimesWrong, c.counted ? 1 : 0);
    EXPECT_EQ(after.QuestionLine1, edited.QuestionLine1) << "the edit stays";
    EXPECT_EQ(after.CorrectAnswer, edited.CorrectAnswer);
    CloseQuestionFile(door);
  }
}

// Two nodes answering at once, each saving its own player after every
// answer: on one question and on two, every answer is counted and each
// player keeps its own score (the holds are per record, so a counter read
// by one node and written after the other's would lose a count).
TEST_F(AnswerCountTest, TwoNodesAnsweringAtOnceLoseNoCount) {
  constexpr int kAnswers = 400;
  struct Case {
    const char* label;
    int secondAsks;  // the question the second node answers
    int16_t rightOn1, rightOn2;
  };
  const Case cases[] = {
      {"the same question", 1, 2 * kAnswers, 0},
      {"different questions", 2, kAnswers, kAnswers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Put("QUESTION.DAT", BankOf({1, 2}));
    Put("PLAYERS.DAT", PlayerBytesOf({"First Node", "Second Node"}));
    std::vector<pid_t> nodes;
    for (int node = 1; node <= 2; ++node) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        QuestionFile questions;
        PlayerFile players;
        if (OpenQuestionFile(questions) != 0 || OpenPlayerFile(players) != 0) _exit(2);
        QuestionRec asked;
        PlayerRec player;
        if (ReadQuestion(questions, node == 1 ? 1 : c.secondAsks, asked) != 0) _exit(3);
        if (ReadPlayer(players, node, player) != 0) _exit(4);
        bool isNew = false;
        for (int i = 0; i < kAnswers; ++i) {
          int16_t right = 0, wrong = 0;
          int32_t countedAt = 0;
          if (CountAnswerOn(questions, asked, true, right, wrong, countedAt) != 0 ||
              countedAt != asked.RecordNo)
            _exit(5);
          ++player.Score;
          if (SaveDoorPlayer(players, player, isNew).code != 0) _exit(6);
        }
        _exit(0);
      }
      nodes.push_back(pid);
    }
    for (pid_t pid : nodes) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "node status " << status;
    }
    QuestionFile questions;
    ASSERT_EQ(OpenQuestionFile(questions), 0);
    QuestionRec q1, q2;
    ASSERT_EQ(ReadQuestion(questions, 1, q1), 0);
    ASSERT_EQ(ReadQuestion(questions, 2, q2), 0);
    EXPECT_EQ(q1.TimesRight, c.rightOn1);
    EXPECT_EQ(q2.TimesRight, c.rightOn2);
    CloseQuestionFile(questions);
    PlayerFile players;
    ASSERT_EQ(OpenPlayerFile(players), 0);
    std::vector<PlayerRec> all = AllPlayers(players);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Score, 10 + kAnswers);  // each starts from its own score
    EXPECT_EQ(all[1].Score, 11 + kAnswers);
    ClosePlayerFile(players);
  }
}

}  // namespace
