// The question text file: export, import in both modes, and the reading
// rules' edge cases, on real files.
#include "common/question_text.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/files/file_faults.h"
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

TEST_F(QuestionTextTest, EmptyBankExportsAnEmptyFileAndKeepsTheOldOne) {
  Put("OUT.TXT", "old");
  TextTransferResult out = ExportQuestionText(bank_, "OUT.TXT");
  ASSERT_EQ(out.code, 0);
  EXPECT_TRUE(out.backupKept);
  EXPECT_EQ(Get("OUT.TXT"), "");
  EXPECT_EQ(Get("OUT.TXT.BAK"), "old");
  ASSERT_EQ(ExportQuestionText(bank_, "OUT.TXT").code, 0);
  EXPECT_EQ(Get("OUT.TXT.BAK"), "");  // the newer backup replaces the older
}

// A file with nothing to store (empty, only blank lines, only refused
// entries) never empties a bank.
TEST_F(QuestionTextTest, NothingToStoreChangesNothing) {
  Fill(4);
  const std::string bytes = Get("QUESTION.DAT");
  for (const std::string& text : {std::string(""), std::string("\r\n\r\n\r\n"), Block("no answer", "9")}) {
    Put("NONE.TXT", text);
    for (ImportMode mode : {ImportMode::kAppend, ImportMode::kOverwrite}) {
      TextTransferResult in = ImportQuestionText(bank_, "NONE.TXT", mode);
      EXPECT_TRUE(in.nothingFound);
      EXPECT_TRUE(TransferFailed(in));
      EXPECT_EQ(in.questions, 0);
      EXPECT_EQ(Get("QUESTION.DAT"), bytes);
    }
  }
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

std::string LinuxLines(const std::string& text) {
  std::string lf;
  for (size_t i = 0; i < text.size(); ++i)
    if (text.compare(i, 2, "\r\n") == 0) {
      lf += '\n';
      ++i;
    } else {
      lf += text[i];
    }
  return lf;
}

TEST_F(QuestionTextTest, FileShapes) {
  const std::string two = Block("one") + Block("two", "2");
  const std::string noSeparator = two.substr(0, two.size() - 2);
  std::string oldMac = two;
  for (size_t at = oldMac.find("\r\n"); at != std::string::npos; at = oldMac.find("\r\n", at + 1))
    oldMac.erase(at + 1, 1);
  const ShapeCase cases[] = {
      {"last block without its separator", noSeparator, 2, 2, "two"},
      {"last block of one line and no end", Block("one") + "two", 1, 1, "one"},
      {"one empty line after the last block", two + "\r\n", 2, 2, "two"},
      {"blank lines after the last block", two + EmptyLines(12), 2, 2, "two"},
      {"Linux line ends", LinuxLines(two), 2, 2, "two"},
      {"Linux line ends mixed in", Block("one") + LinuxLines(Block("two", "2")), 2, 2, "two"},
      {"old Mac line ends", oldMac, 2, 2, "two"},
      {"Ctrl-Z inside a question is dropped", Block("one") + Block("t\x1awo", "2"), 2, 2, "two"},
      {"Ctrl-Z between blocks is dropped", Block("one") + "\x1a" + Block("two", "2"), 2, 2, "two"},
      {"Ctrl-Z at the end ends the file", two + "\x1a", 2, 2, "two"},
      {"Ctrl-Z and line ends at the end", two + "\x1a\r\n\x1a", 2, 2, "two"},
      {"separator line may hold anything", Block("one", "1", "not empty") + Block("two", "2"), 2, 2, "two"},
  };
  for (const ShapeCase& c : cases) {
    Put("SHAPE.TXT", c.text);
    TextTransferResult in = ImportQuestionText(bank_, "SHAPE.TXT", ImportMode::kOverwrite);
    EXPECT_EQ(in.code, 0) << c.name;
    EXPECT_EQ(in.questions, c.questions) << c.name;
    ASSERT_EQ(Count(), c.questions) << c.name;
    QuestionRec last = Read(c.questions);
    EXPECT_EQ(last.CorrectAnswer, c.lastCorrect) << c.name;
    EXPECT_EQ(last.QuestionLine1, c.lastFirstLine) << c.name;
    EXPECT_EQ(last.RecordNo, c.questions) << c.name;
    EXPECT_EQ(Read(1).Answers[3], "D") << c.name;
  }
}

// Each problem names its line; refused entries are not stored, clamped
// values are, and `strict` stores nothing when there is any problem.
TEST_F(QuestionTextTest, ProblemsNameTheirLines) {
  struct Case {
    std::string correct, right, wrong;
    bool stored;
    int expectCorrect, expectRight, expectWrong;
    int32_t problemLine;  // of the first problem, in a second block; 0 for none
    std::string problem;
  } cases[] = {
      {"4", "-3", "$7FFF", true, 4, -3, 32767, 0, ""},
      {" 3", "  12", "+4", true, 3, 12, 4, 0, ""},  // leading blanks and signs
      {"0", "0", "0", false, 0, 0, 0, 17, "right answer '0' is not 1, 2, 3 or 4; entry not stored"},
      {"9", "0", "0", false, 0, 0, 0, 17, "right answer '9' is not 1, 2, 3 or 4; entry not stored"},
      {"300", "0", "0", false, 0, 0, 0, 17, "right answer '300' is not 1, 2, 3 or 4; entry not stored"},
      {"", "0", "0", false, 0, 0, 0, 17, "right answer '' is not 1, 2, 3 or 4; entry not stored"},
      {"2", "99999", "0", true, 2, 32767, 0, 18,
       "times right 99999 does not fit in -32768 to 32767; 32767 taken"},
      {"2", "0", "-40000", true, 2, 0, -32768, 19,
       "times wrong -40000 does not fit in -32768 to 32767; -32768 taken"},
      {"2", "12x", "", true, 2, 0, 0, 18, "times right '12x' is not a whole number; 0 taken"},
  };
  for (const Case& c : cases) {
    Put("N.TXT", Block("good") + "q\r\n\r\na\r\nb\r\nc\r\nd\r\n" + c.correct + "\r\n" + c.right + "\r\n" +
                     c.wrong + "\r\n\r\n");
    TextTransferResult in = ImportQuestionText(bank_, "N.TXT", ImportMode::kOverwrite);
    ASSERT_EQ(in.code, 0) << c.correct;
    EXPECT_EQ(in.entries, 2) << c.correct;
    ASSERT_EQ(Count(), c.stored ? 2 : 1) << c.correct;
    EXPECT_EQ(in.refused, c.stored ? 0 : 1) << c.correct;
    if (c.problemLine == 0) {
      EXPECT_TRUE(in.problems.empty()) << c.correct;
    } else {
      ASSERT_EQ(in.problems.size(), 1u) << c.correct;
      EXPECT_EQ(in.problems[0].line, c.problemLine) << c.correct;
      EXPECT_EQ(in.problems[0].text, c.problem) << c.correct;
      EXPECT_EQ(ProblemLine("N.TXT", in.problems[0]),
                "N.TXT line " + std::to_string(c.problemLine) + ": " + c.problem);
    }
    if (!c.stored) continue;
    QuestionRec q = Read(2);
    EXPECT_EQ(q.CorrectAnswer, c.expectCorrect) << c.correct;
    EXPECT_EQ(q.TimesRight, c.expectRight) << c.right;
    EXPECT_EQ(q.TimesWrong, c.expectWrong) << c.wrong;
  }

  // An entry short of answers, cut off by the end of the file: each missing
  // line named, and with --strict nothing at all is stored.
  Put("CUT.TXT", Block("first") + "cut\r\nline 2\r\nA\r\n");
  QuestionTextRead read = ParseQuestionText(Get("CUT.TXT"));
  ASSERT_EQ(read.Questions(), 1);
  EXPECT_EQ(read.Question(0).QuestionLine1, "first");
  ASSERT_EQ(read.problems.size(), 4u);
  EXPECT_EQ(read.problems[0].line, 14);
  EXPECT_EQ(read.problems[0].text, "answer B is empty; entry not stored");
  EXPECT_EQ(read.problems[3].line, 17);
  Fill(3);
  const std::string bytes = Get("QUESTION.DAT");
  TextTransferResult strict =
      ImportQuestionText(bank_, "CUT.TXT", ImportOptions{ImportMode::kOverwrite, true});
  EXPECT_TRUE(strict.stoppedStrict);
  EXPECT_TRUE(TransferFailed(strict));
  EXPECT_EQ(Get("QUESTION.DAT"), bytes);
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
  ASSERT_EQ(ImportQuestionText(bank_, "P.TXT", ImportOptions{}, record, &calls).code, 0);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls.back().first, 5);
  EXPECT_EQ(calls.back().second, 5);
}

TEST_F(QuestionTextTest, FullBankOfSixteenBitPositions) {
  std::string text;
  for (int i = 1; i <= 32769; ++i) {
    const std::string number = std::to_string(i);
    text += Block("q" + number);
  }
  Put("FULL.TXT", text);
  TextTransferResult in = ImportQuestionText(bank_, "FULL.TXT", ImportMode::kOverwrite);
  EXPECT_EQ(in.code, 0);
  EXPECT_TRUE(TransferFailed(in));
  EXPECT_EQ(in.questions, 32767);
  EXPECT_EQ(in.notStored, 2);
  ASSERT_EQ(in.problems.size(), 1u);
  EXPECT_EQ(in.problems[0].line, 32767 * 10 + 1);
  EXPECT_EQ(in.problems[0].text,
            "the bank holds at most 32767 questions: this entry and the 1 entry after it were not stored");
  ASSERT_EQ(Count(), 32767);
  EXPECT_EQ(Read(32767).QuestionLine1, "q32767");
  EXPECT_EQ(Read(32767).RecordNo, 32767);

  TextTransferResult out = ExportQuestionText(bank_, "BACK.TXT");
  ASSERT_EQ(out.code, 0);
  EXPECT_EQ(out.questions, 32767);
  EXPECT_EQ(Get("BACK.TXT"), text.substr(0, text.size() - 2 * Block("q32768").size()));

  // A full bank takes nothing more; with --strict an overflow stores nothing.
  const std::string bytes = Get("QUESTION.DAT");
  Put("ONE.TXT", Block("one more"));
  TextTransferResult more = ImportQuestionText(bank_, "ONE.TXT", ImportMode::kAppend);
  EXPECT_EQ(more.questions, 0);
  EXPECT_EQ(more.notStored, 1);
  EXPECT_EQ(more.problems.at(0).text, "the bank holds at most 32767 questions: this entry was not stored");
  TextTransferResult strict =
      ImportQuestionText(bank_, "FULL.TXT", ImportOptions{ImportMode::kOverwrite, true});
  EXPECT_TRUE(strict.stoppedStrict);
  EXPECT_EQ(Get("QUESTION.DAT"), bytes);
}

// A question pack's header is shown and kept out of the bank, and the
// entries' line numbers still count it.
TEST_F(QuestionTextTest, PackHeaderIsReadNotStored) {
  Put("PACK.TXT", "@pack Science and nature\r\n@about Atoms, stars and living things.\r\n" + Block("first") +
                      Block("second", "7"));
  QuestionTextRead read = ParseQuestionText(Get("PACK.TXT"));
  EXPECT_EQ(read.packName, "Science and nature");
  EXPECT_EQ(read.packAbout, "Atoms, stars and living things.");
  ASSERT_EQ(read.Questions(), 1);
  EXPECT_EQ(read.Question(0).QuestionLine1, "first");
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_EQ(read.problems[0].line, 19);  // the second entry's right answer, after the header's two lines

  TextTransferResult in = ImportQuestionText(bank_, "PACK.TXT", ImportMode::kOverwrite);
  ASSERT_EQ(in.code, 0);
  EXPECT_EQ(in.packName, "Science and nature");
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Read(1).QuestionLine1, "first");

  // A header is both lines: without them the text is read from its first
  // line, as ever, and an "@" line is a question like any other.
  Put("PLAIN.TXT", Block("@pack is a question here"));
  QuestionTextRead plain = ParseQuestionText(Get("PLAIN.TXT"));
  EXPECT_EQ(plain.packName, "");
  ASSERT_EQ(plain.Questions(), 1);
  EXPECT_EQ(plain.Question(0).QuestionLine1, "@pack is a question here");
}

// Appending may skip what the bank holds already: a pack added twice adds
// nothing the second time, one that overlaps adds only what is new, and a
// question the text repeats goes in once.
TEST_F(QuestionTextTest, AppendSkipsQuestionsTheBankHolds) {
  Fill(3);
  std::string pack =
      "@pack Small\r\n@about Three questions.\r\n" + Block("one") + Block("two") + Block("three");
  Put("PACK.TXT", pack);
  ImportOptions skipping;
  skipping.mode = ImportMode::kAppend;
  skipping.skipKnown = true;
  TextTransferResult first = ImportQuestionText(bank_, "PACK.TXT", skipping);
  ASSERT_EQ(first.code, 0);
  EXPECT_EQ(first.questions, 3);
  EXPECT_EQ(first.skipped, 0);
  const std::string bytes = Get("QUESTION.DAT");

  TextTransferResult again = ImportQuestionText(bank_, "PACK.TXT", skipping);
  EXPECT_EQ(again.code, 0);
  EXPECT_FALSE(TransferFailed(again));
  EXPECT_EQ(again.questions, 0);
  EXPECT_EQ(again.skipped, 3);
  EXPECT_EQ(Get("QUESTION.DAT"), bytes);

  // The counters and the position do not make a question new; another right
  // answer, another answer or line does.
  Put("MORE.TXT", Block("two") + Block("two") + Block("two", "2") + Block("four") + Block("four") +
                      "Question 2?\r\nsecond line\r\nA2\r\nB\r\nC\r\nD\r\n3\r\n0\r\n0\r\n\r\n");
  TextTransferResult more = ImportQuestionText(bank_, "MORE.TXT", skipping);
  ASSERT_EQ(more.code, 0);
  EXPECT_EQ(more.questions, 2);
  EXPECT_EQ(more.skipped, 4);
  ASSERT_EQ(Count(), 8);
  EXPECT_EQ(Read(7).QuestionLine1, "two");
  EXPECT_EQ(Read(7).CorrectAnswer, 2);
  EXPECT_EQ(Read(8).QuestionLine1, "four");
  EXPECT_EQ(Read(8).RecordNo, 8);

  // Replacing the bank, or appending without skipping (fw_util's Append),
  // takes the text as it is, repeats and all.
  Put("TWICE.TXT", Block("same") + Block("same"));
  EXPECT_EQ(ImportQuestionText(bank_, "TWICE.TXT", ImportMode::kAppend).questions, 2);
  EXPECT_EQ(ImportQuestionText(bank_, "TWICE.TXT", ImportMode::kOverwrite).questions, 2);
}

// UTF-8 texts are stored in code page 437, found by themselves or told;
// a character code page 437 lacks becomes '?' and is reported at its line.
TEST_F(QuestionTextTest, Utf8TextIsStoredInCodePage437) {
  struct Case {
    const char* name;
    std::string text;
    TextCharset charset;
    std::string expectLine1;
    bool expectUtf8;
    std::vector<int32_t> expectProblemLines;
  };
  const std::string cp437 = "Bouak\x82 and Gen\x8Ave";  // as a DOS editor saves it
  const Case cases[] = {
      {"detected",
       "Bouak\xC3\xA9 \xE2\x80\x94 M\xC3\xBCnchen",
       TextCharset::kDetect,
       "Bouak\x82 ? M\x81nchen",
       true,
       {1}},
      {"code page 437 left as it is", cp437, TextCharset::kDetect, cp437, false, {}},
      {"ASCII left as it is", "plain", TextCharset::kDetect, "plain", false, {}},
      {"told it is code page 437", "Bouak\xC3\xA9", TextCharset::kCp437, "Bouak\xC3\xA9", false, {}},
      {"told it is UTF-8, with a stray byte", "Bouak\x82", TextCharset::kUtf8, "Bouak?", true, {1}},
      {"a letter code page 437 lacks", "Dvo\xC5\x99\xC3\xA1k", TextCharset::kDetect, "Dvo?\xA0k", true, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The character to test on the first line of the second entry, so that
    // the line counting is seen too.
    const std::string text = Block("first") + c.text + "\r\n\r\nA\r\nB\r\nC\r\nD\r\n1\r\n0\r\n0\r\n\r\n";
    QuestionTextRead read = ParseQuestionText(text, c.charset);
    EXPECT_EQ(read.utf8, c.expectUtf8);
    ASSERT_EQ(read.Questions(), 2);
    EXPECT_EQ(read.Question(1).QuestionLine1, c.expectLine1);
    std::vector<int32_t> lines;
    for (const TextProblem& problem : read.problems) {
      lines.push_back(problem.line - 10);  // as lines of the second entry
      EXPECT_FALSE(problem.refused) << problem.text;
    }
    EXPECT_EQ(lines, c.expectProblemLines);
    EXPECT_EQ(read.unmappable, static_cast<int32_t>(c.expectProblemLines.size()));
  }
  QuestionTextRead marked = ParseQuestionText("\xEF\xBB\xBF" + Block("plain"));  // a byte order mark
  EXPECT_TRUE(marked.utf8);
  ASSERT_EQ(marked.Questions(), 1);
  EXPECT_EQ(marked.Question(0).QuestionLine1, "plain");
  EXPECT_TRUE(marked.problems.empty());
  QuestionTextRead named = ParseQuestionText(Block("x") + "\xE2\x98\xBA\r\n");
  ASSERT_EQ(named.problems.size(), 1u);
  EXPECT_EQ(named.problems[0].text,
            "character \xE2\x98\xBA (U+263A) has no letter in code page 437: stored as '?'");

  // The import stores the converted text and says so.
  Put("UTF8.TXT", Block("Caf\xC3\xA9"));
  TextTransferResult in = ImportQuestionText(bank_, "UTF8.TXT", ImportMode::kOverwrite);
  ASSERT_EQ(in.code, 0);
  EXPECT_TRUE(in.utf8);
  EXPECT_EQ(Read(1).QuestionLine1, "Caf\x82");
}

// A control character would reach every caller's terminal as it is (an
// escape sequence clears the screen, an OSC one retitles the window): the
// entry is refused, naming the line, the character and its column.
TEST_F(QuestionTextTest, ControlCharactersRefuseTheEntry) {
  struct Case {
    std::string line1, answerA;
    int32_t expectLine;
    std::string expectText;
  };
  const Case cases[] = {
      {"clear \x1b[2J", "A", 1, "question line 1 holds the control character Escape (1Bh) at column 7"},
      {"title \x1b]0;owned\x07", "A", 1,
       "question line 1 holds the control character Escape (1Bh) at column 7"},
      {std::string("nul\0here", 8), "A", 1,
       "question line 1 holds the control character NUL (00h) at column 4"},
      {"fine", "tab\there", 3, "answer A holds the control character Tab (09h) at column 4"},
      {"fine", "bell\a", 3, "answer A holds the control character Ctrl-G (07h) at column 5"},
      {"fine", "rub\x7f", 3, "answer A holds the control character Delete (7Fh) at column 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectText);
    const std::string entry = c.line1 + "\r\n\r\n" + c.answerA + "\r\nB\r\nC\r\nD\r\n1\r\n0\r\n0\r\n\r\n";
    QuestionTextRead read = ParseQuestionText(Block("good") + entry);
    EXPECT_EQ(read.Questions(), 1);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].line, 10 + c.expectLine);
    EXPECT_TRUE(read.problems[0].refused);
    EXPECT_EQ(read.problems[0].text, c.expectText + "; entry not stored");
  }
  // A Ctrl-Z inside a line is a DOS editor's leftover and is dropped, as ever.
  QuestionTextRead ctrlZ = ParseQuestionText(Block("end\x1a mark"));
  ASSERT_EQ(ctrlZ.Questions(), 1);
  EXPECT_TRUE(ctrlZ.problems.empty());
  EXPECT_EQ(ctrlZ.Question(0).QuestionLine1, "end mark");
}

// Every line cut to fit is reported (the import's exit status then says
// that values were made to fit), however long it was.
TEST_F(QuestionTextTest, EveryCutLineIsReported) {
  const std::string megabyte(1 << 20, 'm');
  Put("LONG.TXT", std::string(76, 'q') + "\r\n" + std::string(75, 'r') + "\r\nA\r\n" + megabyte +
                      "\r\nC\r\nD\r\n2\r\n0\r\n" + megabyte + "\r\n\r\n");
  TextTransferResult in = ImportQuestionText(bank_, "LONG.TXT", ImportMode::kOverwrite);
  ASSERT_EQ(in.code, 0);
  ASSERT_EQ(in.questions, 1);
  ASSERT_EQ(in.problems.size(), 3u);
  EXPECT_EQ(in.problems[0].line, 1);
  EXPECT_EQ(in.problems[0].text, "question line 1 has 76 characters: cut to 75");
  EXPECT_EQ(in.problems[1].line, 4);
  EXPECT_EQ(in.problems[1].text, "answer B has 1048576 characters: cut to 75");
  EXPECT_EQ(in.problems[2].line, 9);
  EXPECT_EQ(in.problems[2].text, "times wrong 'mmmmmmmmmmmmmmmmmmmm...' is not a whole number; 0 taken");
  for (const TextProblem& problem : in.problems) EXPECT_FALSE(problem.refused);
  EXPECT_EQ(Read(1).Answers[1], std::string(75, 'm'));
}

// What a file named as a bank or a text is, so that one is never written
// over the other.
TEST_F(QuestionTextTest, FilesAreToldApart) {
  Fill(2);
  Put("EMPTY.DAT", "");
  Put("TEXT.TXT", Block("a question"));
  // A text exactly as long as whole records is still a text.
  Put("ROUND.TXT", std::string(kQuestionRecSize * 2, 'x'));
  std::string binary(kQuestionRecSize, '\0');
  binary[2] = static_cast<char>(200);  // a length no bank holds
  Put("BINARY.DAT", binary);
  Put("NUL.TXT", std::string("text\0more", 9));
  fs::create_directory("DIR.DAT");
  const std::pair<const char*, BankFileKind> cases[] = {
      {"QUESTION.DAT", BankFileKind::kQuestionBank},
      {"question.dat", BankFileKind::kQuestionBank},
      {"NONE.DAT", BankFileKind::kMissing},
      {"EMPTY.DAT", BankFileKind::kEmpty},
      {"TEXT.TXT", BankFileKind::kText},
      {"ROUND.TXT", BankFileKind::kText},
      {"BINARY.DAT", BankFileKind::kOther},
      {"NUL.TXT", BankFileKind::kOther},
      {"DIR.DAT", BankFileKind::kOther},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(IdentifyBankFile(name), kind) << name;
}

// Files may grow only so far (the file-size limit stands in for a full
// disk): every write past it fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_DFL);
  }

 private:
  struct rlimit old_ {};
};

// Only what was in the directory before, byte for byte: no new bank, text
// or backup half written, and no temporary file left behind.
TEST_F(QuestionTextTest, FailedWritesLeaveTheOldFiles) {
  Fill(40);
  ASSERT_EQ(ExportQuestionText(bank_, "OLD.TXT").code, 0);
  std::string text;
  for (int i = 1; i <= 40; ++i) text += Block("new " + std::to_string(i));
  Put("NEW.TXT", text);
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(".")) before[entry.path().filename()] = Get(entry.path());

  {
    FileSizeLimit limit(fs::file_size("QUESTION.DAT") + 1000);
    TextTransferResult out = ExportQuestionText(bank_, "OLD.TXT");
    ASSERT_EQ(out.code, 0);  // the text is the smaller file: it fits
    EXPECT_TRUE(out.backupKept);
  }
  before["OLD.TXT.BAK"] = before["OLD.TXT"];
  {
    FileSizeLimit limit(500);
    EXPECT_EQ(ExportQuestionText(bank_, "OLD.TXT").code, 101);
    EXPECT_EQ(ImportQuestionText(bank_, "NEW.TXT", ImportMode::kOverwrite).code, 101);
    EXPECT_EQ(ImportQuestionText(bank_, "NEW.TXT", ImportMode::kAppend).code, 101);
  }
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(".")) after[entry.path().filename()] = Get(entry.path());
  EXPECT_EQ(after, before);
  EXPECT_EQ(Count(), 40);
}

// Every write and every rename of an import or an export failing in turn
// (a failing disk, a full one): each time the bank and the text are either
// the old ones or the complete new ones, never a mix.
TEST_F(QuestionTextTest, EachFailingWriteOrRenameLeavesOldOrNew) {
  Fill(700);  // past the 64 KiB the text writer holds, so it writes twice
  ASSERT_EQ(ExportQuestionText(bank_, "OLD.TXT").code, 0);
  const std::string oldBank = Get("QUESTION.DAT"), oldText = Get("OLD.TXT");
  std::string text;
  for (int i = 1; i <= 700; ++i) text += Block("new " + std::to_string(i));
  Put("NEW.TXT", text);
  for (platform::FaultOp op : {platform::FaultOp::kWrite, platform::FaultOp::kRename}) {
    for (int err : {EIO, ENOSPC}) {
      for (int64_t n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "op " << int(op) << " errno " << err << " call " << n);
        platform::SetFaultPlan({op, n, err});
        TextTransferResult out = ExportQuestionText(bank_, "OLD.TXT");
        TextTransferResult in =
            ImportQuestionText(bank_, "NEW.TXT", n % 2 ? ImportMode::kOverwrite : ImportMode::kAppend);
        bool fired = platform::FaultFired();
        platform::ClearFaultPlan();
        EXPECT_EQ(Get("OLD.TXT"), oldText);  // as it was, or written again from the same bank
        EXPECT_TRUE(out.code != 0 || fs::exists("OLD.TXT.BAK"));
        fs::remove("OLD.TXT.BAK");
        for (const auto& entry : fs::directory_iterator("."))  // no temporary file left over
          EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
        if (in.code != 0) {
          EXPECT_EQ(Get("QUESTION.DAT"), oldBank);
        } else {
          EXPECT_EQ(Count(), n % 2 ? 700 : 1400);
          EXPECT_EQ(Read(700).QuestionLine1, n % 2 ? "new 700" : "Question 700?");
          CloseQuestionFile(bank_);
          Put("QUESTION.DAT", oldBank);
          ASSERT_EQ(OpenQuestionFile(bank_), 0);
        }
        if (!fired) break;
      }
    }
  }
}

// A replacing import puts a new bank in place: who opens the bank from now
// on reads the new questions, one who had it open keeps the old ones whole.
TEST_F(QuestionTextTest, ReplacedBankIsANewFile) {
  Fill(3);
  QuestionFile other;
  ASSERT_EQ(OpenQuestionFile(other), 0);
  Put("TWO.TXT", Block("first") + Block("second"));
  ASSERT_EQ(ImportQuestionText(bank_, "TWO.TXT", ImportMode::kOverwrite).code, 0);
  QuestionRec q;
  ASSERT_EQ(ReadQuestion(other, 3, q), 0);
  EXPECT_EQ(q.QuestionLine1, "Question 3?");
  CloseQuestionFile(other);
  ASSERT_EQ(OpenQuestionFile(other), 0);
  ASSERT_EQ(ReadQuestion(other, 2, q), 0);
  EXPECT_EQ(q.QuestionLine1, "second");
  CloseQuestionFile(other);
  EXPECT_EQ(Read(2).QuestionLine1, "second");  // the importer's own handle follows
}

TEST_F(QuestionTextTest, BinaryNoiseGivesSomeBankAndNoHarm) {
  // Pieces of lines, line ends of every kind and random bytes, so that some
  // entries are good and most are not.
  std::mt19937 random(11);
  const std::string pieces[] = {"1", "2", "4", "x", "\r", "\n", "\r\n", "\x1a", "-7", "$10"};
  for (int round = 0; round < 4; ++round) {
    std::string noise;
    while (noise.size() < 100000) {
      if (random() % 3 == 0)
        noise += static_cast<char>(random() & 0xFF);
      else
        noise += pieces[random() % std::size(pieces)];
    }
    Put("NOISE.TXT", noise);
    int32_t countBefore = Count();
    TextTransferResult in = ImportQuestionText(bank_, "NOISE.TXT", ImportMode::kOverwrite);
    EXPECT_EQ(in.code, 0);
    int32_t count = Count();
    EXPECT_EQ(count, in.nothingFound ? countBefore : in.questions);
    EXPECT_EQ(in.entries, in.questions + in.refused);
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
