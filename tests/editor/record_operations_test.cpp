// The record operations behind the lists, in long random sequences: after
// every step both files hold their placeholder and every record's RecordNo
// equals its position, and the records are the ones a model of the file
// predicts.
#include "editor/record_operations.h"

#include <cerrno>
#include <filesystem>
#include <random>

#include "common/question_counts.h"
#include "common/question_text.h"
#include "editor_fixture.h"
#include "platform/files/file_faults.h"

namespace editor_test {
namespace {

using RecordOperationsTest = EditorTest;

QuestionRec Numbered(QuestionRec q, size_t position) {
  q.RecordNo = static_cast<int16_t>(position);
  return q;
}

TEST_F(RecordOperationsTest, RandomSequencesKeepTheBankNumberedByPosition) {
  OpenFiles(Samples(5));
  std::vector<QuestionRec> model = Samples(5);
  std::mt19937 random(3);
  int next = 100;
  for (int step = 0; step < 400; ++step) {
    int32_t count = static_cast<int32_t>(model.size());
    switch (random() % 6) {
      case 0: {  // Ins
        QuestionRec q = SampleQuestion(next++);
        ASSERT_EQ(AppendNewQuestion(q), 0);
        model.push_back(q);
        break;
      }
      case 1: {  // Enter on the first empty row
        bool added = false;
        ASSERT_EQ(AddBlankQuestionAt(count + 1, added), 0);
        ASSERT_TRUE(added);
        model.push_back(EmptyQuestion());
        break;
      }
      case 2:  // Del, never the last question
        if (count >= 2) {
          int32_t p = 1 + static_cast<int32_t>(random() % count);
          ASSERT_EQ(DeleteQuestionAt(p), 0);
          model.erase(model.begin() + p - 1);
        }
        break;
      case 3:  // an edit saved
        if (count >= 1) {
          int32_t p = 1 + static_cast<int32_t>(random() % count);
          QuestionRec original = Numbered(model[p - 1], p), edited = original;
          edited.QuestionLine2 = "edited in step " + std::to_string(step);
          ASSERT_EQ(SaveQuestionEdit(p, original, edited), 0);
          model[p - 1] = edited;
        }
        break;
      case 4: {  // a shuffle: the same questions in some order
        int32_t done = 0;
        int result = ShuffleQuestionBank(1 + static_cast<int32_t>(random() % 20), done);
        ASSERT_EQ(result, count == 0 ? 100 : 0);
        if (count > 0) model = QuestionsOnDisk();
        break;
      }
      case 5: {  // the bank through its text file and back
        ASSERT_EQ(ExportQuestionText(Ed().questionFile, "ROUND.TXT").code, 0);
        ASSERT_EQ(ImportQuestionText(Ed().questionFile, "ROUND.TXT", ImportMode::kOverwrite).code, 0);
        // Blank questions (no answers) are refused on the way back in.
        std::vector<QuestionRec> kept;
        for (const QuestionRec& q : model)
          if (!q.Answers[3].empty()) kept.push_back(q);
        if (!kept.empty()) model = kept;
        break;
      }
    }
    std::vector<QuestionRec> disk = QuestionsOnDisk();
    ASSERT_TRUE(NumberedByPosition(disk)) << "step " << step;
    ASSERT_EQ(disk.size(), model.size()) << "step " << step;
    for (size_t i = 0; i < disk.size(); ++i) ASSERT_EQ(disk[i], Numbered(model[i], i + 1)) << "step " << step;
    QuestionBytes zero = EncodeQuestion(EmptyQuestion());
    ASSERT_EQ(FileBytes("QUESTION.DAT").substr(0, kQuestionRecSize), std::string(zero.begin(), zero.end()));
  }
}

TEST_F(RecordOperationsTest, RandomSequencesKeepThePlayersNumberedByPosition) {
  OpenFiles({}, SamplePlayers(3));
  std::vector<PlayerRec> model = SamplePlayers(3);
  std::mt19937 random(4);
  for (int step = 0; step < 300; ++step) {
    int32_t count = static_cast<int32_t>(model.size());
    switch (random() % 4) {
      case 0: {
        PlayerRec p = SamplePlayer(step);
        ASSERT_EQ(AppendNewPlayer(p), 0);
        model.push_back(p);
        break;
      }
      case 1: {
        bool added = false;
        ASSERT_EQ(AddBlankPlayerAt(count + 1, added), 0);
        model.push_back(EmptyPlayer());
        break;
      }
      case 2:
        if (count >= 2) {
          int32_t p = 1 + static_cast<int32_t>(random() % count);
          ASSERT_EQ(DeletePlayerAt(p), 0);
          model.erase(model.begin() + p - 1);
        }
        break;
      case 3:
        if (count >= 1) {
          int32_t p = 1 + static_cast<int32_t>(random() % count);
          PlayerRec original = model[p - 1];
          original.RecordNo = static_cast<int16_t>(p);
          PlayerRec edited = original;
          edited.Score = step;
          ASSERT_EQ(SavePlayerEdit(p, original, edited), 0);
          model[p - 1] = edited;
        }
        break;
    }
    std::vector<PlayerRec> disk = PlayersOnDisk();
    ASSERT_TRUE(NumberedByPosition(disk)) << "step " << step;
    ASSERT_EQ(disk.size(), model.size());
    for (size_t i = 0; i < disk.size(); ++i) {
      PlayerRec want = model[i];
      want.RecordNo = static_cast<int16_t>(i + 1);
      ASSERT_EQ(disk[i], want) << "step " << step;
    }
  }
}

TEST_F(RecordOperationsTest, AddingAtAPositionSomeoneElseFilledMeanwhileAddsNothing) {
  OpenFiles({}, SamplePlayers(2));
  PlayerFile door;
  ASSERT_EQ(OpenPlayerFile(door), 0);
  PlayerRec newcomer = SamplePlayer(9);
  ASSERT_EQ(AppendPlayer(door, newcomer), 0);  // the door adds player 3
  bool added = true;
  ASSERT_EQ(AddBlankPlayerAt(3, added), 0);  // the sysop's Enter on the row that was empty
  EXPECT_FALSE(added);
  std::vector<PlayerRec> want = SamplePlayers(2);
  want.push_back(SamplePlayer(9));
  EXPECT_EQ(FileBytes("PLAYERS.DAT"), PlayerFileBytes(want));
  ClosePlayerFile(door);
}

TEST(MergeTest, TakesOnlyTheFieldsTheSysopChanged) {
  QuestionRec original = SampleQuestion(1), onDisk = original, edited = original;
  onDisk.TimesRight = 50;  // counted by the door meanwhile
  onDisk.Reserved[0] = 7;
  edited.Answers[2] = "new";
  QuestionRec merged = MergeQuestionEdit(onDisk, original, edited);
  QuestionRec want = onDisk;
  want.Answers[2] = "new";
  EXPECT_EQ(merged, want);

  PlayerRec p = SamplePlayer(1), pDisk = p, pEdited = p;
  pDisk.Score = 99;
  pDisk.LastDate = "06/01/2024";
  pEdited.Name = "Other";
  pEdited.Score = 5;
  PlayerRec pMerged = MergePlayerEdit(pDisk, p, pEdited);
  EXPECT_EQ(pMerged.Name, "Other");
  EXPECT_EQ(pMerged.Score, 5);  // changed by both: the sysop's value
  EXPECT_EQ(pMerged.LastDate, "06/01/2024");
}

// The bank after a shuffle is the one its passes make, swap by swap, of
// the records as they were: each swap numbers the two positions it names,
// and a record no pass named keeps its bytes, its number too (here numbers
// that are not the positions, as in a bank written by another tool).
TEST_F(RecordOperationsTest, AShuffleLeavesTheBankItsSwapsMake) {
  const int n = 40;
  auto bankBytes = [](const std::vector<QuestionRec>& questions) {
    QuestionBytes zero = EncodeQuestion(EmptyQuestion());
    std::string bytes(reinterpret_cast<const char*>(zero.data()), zero.size());
    for (const QuestionRec& q : questions) {
      QuestionBytes b = EncodeQuestion(q);
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return bytes;
  };
  for (int32_t passes : {1, 3, 40, 500}) {
    SCOPED_TRACE(passes);
    std::vector<QuestionRec> model = Samples(n);
    for (int i = 0; i < n; ++i) model[static_cast<size_t>(i)].RecordNo = static_cast<int16_t>(1000 + i);
    PutFile(kQuestionFileName, bankBytes(model));
    OpenExisting();
    platform::SeedRandom(static_cast<uint32_t>(passes));
    int32_t a = 0;
    for (int32_t pass = 0; pass < passes; ++pass) {
      a = platform::RandomInt(1, n);
      int32_t b = platform::RandomInt(1, n);
      std::swap(model[static_cast<size_t>(a - 1)], model[static_cast<size_t>(b - 1)]);
      model[static_cast<size_t>(a - 1)].RecordNo = static_cast<int16_t>(a);
      model[static_cast<size_t>(b - 1)].RecordNo = static_cast<int16_t>(b);
    }
    platform::SeedRandom(static_cast<uint32_t>(passes));
    int32_t done = 0;
    ASSERT_EQ(ShuffleQuestionBank(passes, done), 0);
    EXPECT_EQ(done, passes);
    EXPECT_EQ(FileBytes(kQuestionFileName), bankBytes(model));
    // The question buffer holds the record the last pass put at its first position.
    EXPECT_EQ(Ed().question, model[static_cast<size_t>(a - 1)]);
    CloseQuestionFile(Ed().questionFile);
  }
}

// A shuffle whose write-back fails (a failing disk) leaves the bank as it
// was: no question lost or doubled by half a shuffle.
TEST_F(RecordOperationsTest, AShuffleThatCannotBeWrittenLeavesTheBank) {
  // Many passes write back the whole bank, two a part of it.
  for (int32_t passes : {1000, 2}) {
    SCOPED_TRACE(passes);
    OpenFiles(Samples(300));
    const std::string before = FileBytes("QUESTION.DAT");
    platform::SetFaultPlan({platform::FaultOp::kWrite, 1, EIO});
    int32_t done = -1;
    EXPECT_EQ(ShuffleQuestionBank(passes, done), 101);
    platform::ClearFaultPlan();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(FileBytes("QUESTION.DAT"), before);
    CloseQuestionFile(Ed().questionFile);
    ClosePlayerFile(Ed().playerFile);
  }
}

// The shuffled bank is a new file renamed over the old one, so nothing but
// the bank is left in the directory, and a door that had the old bank open
// (a caller with question 7 on screen) counts its answer in the new one,
// where the question is now.
TEST_F(RecordOperationsTest, AShuffledBankIsPutInPlaceWholeAndADoorCountsInIt) {
  OpenFiles(Samples(300));
  QuestionFile door;
  ASSERT_EQ(OpenQuestionFile(door), 0);
  QuestionRec asked;
  ASSERT_EQ(ReadQuestion(door, 7, asked), 0);
  int32_t done = 0;
  ASSERT_EQ(ShuffleQuestionBank(1000, done), 0);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    entries += entry.path().filename().string().rfind(".", 0) == 0;
  EXPECT_EQ(entries, 0) << "a temporary file left in the directory";

  int16_t right = 0, wrong = 0;
  int32_t countedAt = 0;
  ASSERT_EQ(CountAnswerOn(door, asked, true, right, wrong, countedAt), 0);
  ASSERT_GT(countedAt, 0);
  CloseQuestionFile(door);
  QuestionFile fresh;
  ASSERT_EQ(OpenQuestionFile(fresh), 0);
  QuestionRec now;
  ASSERT_EQ(ReadQuestion(fresh, countedAt, now), 0);
  EXPECT_TRUE(SameQuestion(now, asked));
  EXPECT_EQ(now.TimesRight, asked.TimesRight + 1);
  CloseQuestionFile(fresh);
  CloseQuestionFile(Ed().questionFile);
  ClosePlayerFile(Ed().playerFile);
}

}  // namespace
}  // namespace editor_test
