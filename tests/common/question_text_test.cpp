// The question text file: export, import in both modes, and the reading
// rules' edge cases, on real files.
#include "common/question_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class QuestionTextTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    ASSERT_EQ(CreateQuestionFile(bank_, EmptyQuestion()), 0);
  }
  void TearDown() override {
    CloseQuestionFile(bank_);
    ScratchDirTest::TearDown();
  }
  void Fill(int n) {
    for (int i = 1; i <= n; ++i) {
      QuestionRec q = Sample(i);
      ASSERT_EQ(AppendQuestion(bank_, q), 0);
    }
  }
  int32_t Count() {
    int32_t records = 0;
    EXPECT_EQ(QuestionRecordCount(bank_, records), 0);
    return records - 1;
  }
  QuestionRec Read(int32_t n) {
    QuestionRec q;
    EXPECT_EQ(ReadQuestion(bank_, n, q), 0);
    return q;
  }
  static QuestionRec Sample(int i) {
    QuestionRec q;
    q.QuestionLine1 = "Question " + std::to_string(i) + "?";
    q.QuestionLine2 = i % 2 ? "" : "second line";
    q.Answers[0] = "A" + std::to_string(i);
    q.Answers[1] = "B";
    q.Answers[2] = "C";
    q.Answers[3] = "D";
    q.CorrectAnswer = static_cast<uint8_t>(1 + i % 4);
    q.TimesRight = static_cast<int16_t>(i * 3);
    q.TimesWrong = static_cast<int16_t>(-i);
    return q;
  }
  // A ten-line block as the exporter writes it.
  static std::string Block(const std::string& first, const std::string& answer = "1",
                           const std::string& sep = "") {
    return first + "\r\nline 2\r\nA\r\nB\r\nC\r\nD\r\n" + answer + "\r\n5\r\n6\r\n" + sep + "\r\n";
  }
  QuestionFile bank_;
};

TEST_F(QuestionTextTest, ThreeQuestionsGiveThirtyLinesAndComeBack) {
  Fill(3);
  TextTransferResult out = ExportQuestionText(bank_, "Question.Txt");
  ASSERT_EQ(out.code, 0);
  EXPECT_EQ(out.questions, 3);
  std::string text = Get("Question.Txt");
  const std::string firstBlocks =
      "Question 1?\r\n\r\nA1\r\nB\r\nC\r\nD\r\n2\r\n3\r\n-1\r\n\r\n"
      "Question 2?\r\nsecond line\r\nA2\r\nB\r\nC\r\nD\r\n3\r\n6\r\n-2\r\n\r\n";
  EXPECT_EQ(text.substr(0, firstBlocks.size()), firstBlocks);
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 30u);
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");  // the last line is the empty separator

  // Scramble the bank, then read the text back over it.
  QuestionRec junk = Sample(99);
  junk.RecordNo = 2;
  junk.Reserved[0] = 0x55;
  ASSERT_EQ(WriteQuestion(bank_, junk), 0);
  TextTransferResult in = ImportQuestionText(bank_, "QUESTION.TXT", ImportMode::kOverwrite);
  ASSERT_EQ(in.code, 0);
  EXPECT_EQ(in.questions, 3);
  ASSERT_EQ(Count(), 3);
  for (int i = 1; i <= 3; ++i) {
    QuestionRec expected = Sample(i);
    expected.RecordNo = static_cast<int16_t>(i);
    EXPECT_EQ(Read(i), expected) << "question " << i;  // Reserved zero again
  }
}

TEST_F(QuestionTextTest, EmptyBankExportsAnEmptyFile) {
  Put("OUT.TXT", "old");
  ASSERT_EQ(ExportQuestionText(bank_, "OUT.TXT").code, 0);
  EXPECT_EQ(Get("OUT.TXT"), "");
}

TEST_F(QuestionTextTest, EmptyFileEmptiesTheBankOrAddsNothing) {
  Fill(4);
  Put("EMPTY.TXT", "");
  ASSERT_EQ(ImportQuestionText(bank_, "EMPTY.TXT", ImportMode::kAppend).code, 0);
  EXPECT_EQ(Count(), 4);
  ASSERT_EQ(ImportQuestionText(bank_, "EMPTY.TXT", ImportMode::kOverwrite).code, 0);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(fs::file_size("QUESTION.DAT"), 483u);  // the placeholder stays
}

TEST_F(QuestionTextTest, OverwriteLeavesOnlyTheTextsQuestions) {
  Fill(10);
  Put("TWO.TXT", Block("first") + Block("second"));
  ASSERT_EQ(ImportQuestionText(bank_, "TWO.TXT", ImportMode::kOverwrite).code, 0);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Read(2).QuestionLine1, "second");
  EXPECT_EQ(Read(2).RecordNo, 2);
}

TEST_F(QuestionTextTest, AppendNumbersAfterTheLastQuestion) {
  Fill(2);
  Put("THREE.TXT", Block("x") + Block("y") + Block("z"));
  TextTransferResult in = ImportQuestionText(bank_, "THREE.TXT", ImportMode::kAppend);
  ASSERT_EQ(in.code, 0);
  EXPECT_EQ(in.questions, 3);
  ASSERT_EQ(Count(), 5);
  EXPECT_EQ(Read(1).QuestionLine1, "Question 1?");
  EXPECT_EQ(Read(3).QuestionLine1, "x");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Read(i).RecordNo, i);
}

std::string EmptyLines(int n) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += "\r\n";
  return lines;
}

struct ShapeCase {
  const char* name;
  std::string text;
  int questions;              // after an overwrite import
  int lastCorrect;            // CorrectAnswer of the last question read
  std::string lastFirstLine;  // its first line
};

TEST_F(QuestionTextTest, FileShapesAtTheEnd) {
  const std::string two = Block("one") + Block("two");
  const std::string noSeparator = two.substr(0, two.size() - 2);
  const ShapeCase cases[] = {
      {"last block without its separator", noSeparator, 2, 1, "two"},
      {"last block cut after line 3", Block("one") + "two\r\nline 2\r\nA\r\n", 2, 0, "two"},
      {"last block of one line and no end", Block("one") + "two", 1, 1, "one"},
      {"one empty line after the last block", two + "\r\n", 2, 1, "two"},
      {"two empty lines add a blank question", two + "\r\n\r\n", 3, 0, ""},
      {"eleven empty lines add one", two + EmptyLines(11), 3, 0, ""},
      {"twelve empty lines add two", two + EmptyLines(12), 4, 0, ""},
      {"LF-only file is one single line",
       "one\nline 2\nA\nB\nC\nD\n1\n5\n6\n\ntwo\nline 2\nA\nB\nC\nD\n2\n5\n6\n\n", 0, 0, ""},
      {"Ctrl-Z ends the file", Block("one") + "\x1a" + Block("two"), 1, 1, "one"},
      {"separator line may hold anything", Block("one", "1", "not empty") + Block("two"), 2, 1, "two"},
  };
  for (const ShapeCase& c : cases) {
    Put("SHAPE.TXT", c.text);
    TextTransferResult in = ImportQuestionText(bank_, "SHAPE.TXT", ImportMode::kOverwrite);
    EXPECT_EQ(in.code, 0) << c.name;
    ASSERT_EQ(Count(), c.questions) << c.name;
    if (c.questions > 0) {
      QuestionRec last = Read(c.questions);
      EXPECT_EQ(last.CorrectAnswer, c.lastCorrect) << c.name;
      EXPECT_EQ(last.QuestionLine1, c.lastFirstLine) << c.name;
      EXPECT_EQ(last.RecordNo, c.questions) << c.name;
    }
  }
}

TEST_F(QuestionTextTest, NumberLines) {
  struct Case {
    std::string correct, right, wrong;
    int expectCorrect, expectRight, expectWrong;
  } cases[] = {
      {"7", "0", "0", 7, 0, 0},                       // no range check
      {"300", "40000", "-40000", 44, -25536, 25536},  // low 8 / 16 bits
      {"-1", "-1", "$7FFF", 255, -1, 32767},
      {" 3", "  12", "+4", 3, 12, 4},  // leading blanks and signs
      {"3 ", "12x", "", 0, 0, 0},      // trailing text and empty lines give 0
      {"$4", "$FFFF", "abc", 4, -1, 0},
  };
  for (const Case& c : cases) {
    Put("N.TXT",
        "q\r\n\r\na\r\nb\r\nc\r\nd\r\n" + c.correct + "\r\n" + c.right + "\r\n" + c.wrong + "\r\n\r\n");
    ASSERT_EQ(ImportQuestionText(bank_, "N.TXT", ImportMode::kOverwrite).code, 0);
    QuestionRec q = Read(1);
    EXPECT_EQ(q.CorrectAnswer, c.expectCorrect) << c.correct;
    EXPECT_EQ(q.TimesRight, c.expectRight) << c.right;
    EXPECT_EQ(q.TimesWrong, c.expectWrong) << c.wrong;
  }
}

TEST_F(QuestionTextTest, LongLinesAreCut) {
  std::string line80(80, 'q');
  std::string line300 = std::string(300, 'a');
  Put("LONG.TXT", line80 + "\r\n\r\n" + line300 + "\r\nB\r\nC\r\nD\r\n2\r\n0\r\n0\r\n\r\n");
  ASSERT_EQ(ImportQuestionText(bank_, "LONG.TXT", ImportMode::kOverwrite).code, 0);
  ASSERT_EQ(Count(), 1);
  QuestionRec q = Read(1);
  EXPECT_EQ(q.QuestionLine1, std::string(75, 'q'));
  EXPECT_EQ(q.Answers[0], std::string(75, 'a'));
  EXPECT_EQ(q.Answers[1], "B");  // the rest of the long line was skipped, not read as a line
  EXPECT_EQ(q.CorrectAnswer, 2);
}

TEST_F(QuestionTextTest, FilesThatCannotBeOpenedChangeNothing) {
  Fill(3);
  TextTransferResult in = ImportQuestionText(bank_, "MISSING.TXT", ImportMode::kOverwrite);
  EXPECT_TRUE(in.openFailed);
  EXPECT_EQ(in.code, 2);
  EXPECT_EQ(Count(), 3);
  TextTransferResult out = ExportQuestionText(bank_, "NODIR\\OUT.TXT");
  EXPECT_TRUE(out.openFailed);
  EXPECT_EQ(out.code, 3);
}

// A bank that cannot be locked (here: not open) gives no consistent picture:
// the export must not replace the old text with a partial or empty one.
TEST_F(QuestionTextTest, ExportWithoutTheLockKeepsTheOldText) {
  Put("OLD.TXT", Block("kept"));
  CloseQuestionFile(bank_);
  TextTransferResult out = ExportQuestionText(bank_, "OLD.TXT");
  EXPECT_NE(out.code, 0);
  EXPECT_FALSE(out.openFailed);
  EXPECT_EQ(out.questions, 0);
  EXPECT_EQ(Get("OLD.TXT"), Block("kept"));
  TextTransferResult in = ImportQuestionText(bank_, "OLD.TXT", ImportMode::kOverwrite);
  EXPECT_NE(in.code, 0);
  EXPECT_EQ(in.questions, 0);
}

TEST_F(QuestionTextTest, ProgressReachesTheEnd) {
  Fill(5);
  std::vector<std::pair<int64_t, int64_t>> calls;
  auto record = [](int64_t done, int64_t total, void* context) {
    static_cast<std::vector<std::pair<int64_t, int64_t>>*>(context)->push_back({done, total});
  };
  ASSERT_EQ(ExportQuestionText(bank_, "P.TXT", record, &calls).code, 0);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls.back().first, 5);
  EXPECT_EQ(calls.back().second, 5);
  calls.clear();
  ASSERT_EQ(ImportQuestionText(bank_, "P.TXT", ImportMode::kOverwrite, record, &calls).code, 0);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls.back().first, calls.back().second);  // all bytes of the text
  EXPECT_EQ(calls.back().second, static_cast<int64_t>(fs::file_size("P.TXT")));
}

TEST_F(QuestionTextTest, FullBankOfSixteenBitPositions) {
  std::string text;
  for (int i = 1; i <= 32768; ++i) text += Block("q" + std::to_string(i));
  Put("FULL.TXT", text);
  TextTransferResult in = ImportQuestionText(bank_, "FULL.TXT", ImportMode::kOverwrite);
  EXPECT_EQ(in.code, 101);  // question 32768 has no 16-bit position
  EXPECT_EQ(in.questions, 32767);
  ASSERT_EQ(Count(), 32767);
  EXPECT_EQ(Read(32767).QuestionLine1, "q32767");
  EXPECT_EQ(Read(32767).RecordNo, 32767);

  TextTransferResult out = ExportQuestionText(bank_, "BACK.TXT");
  ASSERT_EQ(out.code, 0);
  EXPECT_EQ(out.questions, 32767);
  EXPECT_EQ(Get("BACK.TXT"), text.substr(0, text.size() - Block("q32768").size()));
}

TEST_F(QuestionTextTest, BinaryNoiseGivesSomeBankAndNoHarm) {
  std::mt19937 random(11);
  for (int round = 0; round < 4; ++round) {
    std::string noise(100000, '\0');
    for (char& c : noise) {
      c = static_cast<char>(random() & 0xFF);
      if (c == 26) c = '\r';  // let it run to the end
    }
    Put("NOISE.TXT", noise);
    TextTransferResult in = ImportQuestionText(bank_, "NOISE.TXT", ImportMode::kOverwrite);
    EXPECT_EQ(in.code, 0);
    int32_t count = Count();
    EXPECT_EQ(count, in.questions);
    for (int32_t n = 1; n <= count; ++n) {
      QuestionRec q = Read(n);
      ASSERT_EQ(q.RecordNo, n);
      ASSERT_LE(q.QuestionLine1.size(), 75u);
    }
    // What came in goes out and back unchanged.
    ASSERT_EQ(ExportQuestionText(bank_, "AGAIN.TXT").code, 0);
    std::vector<QuestionRec> before;
    for (int32_t n = 1; n <= count; ++n) before.push_back(Read(n));
    ASSERT_EQ(ImportQuestionText(bank_, "AGAIN.TXT", ImportMode::kOverwrite).code, 0);
    ASSERT_EQ(Count(), count);
    for (int32_t n = 1; n <= count; ++n) EXPECT_EQ(Read(n), before[n - 1]) << "question " << n;
  }
}

}  // namespace
