// Writing the bank to a question text file and reading it back through the
// utility's screens: the prompts, the modes, the files byte for byte, and
// the error boxes.
#include "editor/question_text_screens.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/question_text.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

using QuestionTextScreensTest = EditorTest;

// The text of one question as the export writes it.
std::string Block(const QuestionRec& q) {
  std::string text;
  for (const std::string& line : {q.QuestionLine1, q.QuestionLine2, q.Answers[0], q.Answers[1], q.Answers[2],
                                  q.Answers[3], std::to_string(q.CorrectAnswer), std::to_string(q.TimesRight),
                                  std::to_string(q.TimesWrong), std::string()})
    text += line + "\r\n";
  return text;
}

std::string TextOf(const std::vector<QuestionRec>& questions) {
  std::string text;
  for (const QuestionRec& q : questions) text += Block(q);
  return text;
}

std::string Lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\r\n";
  return text;
}

std::string CentredText(const platform::ScreenState& s, int line) {
  std::string text = TextAt(s, 4, line, 74);
  size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

TEST_F(QuestionTextScreensTest, ExportWritesTenLinesPerQuestionAndImportBringsThemBack) {
  std::vector<QuestionRec> bank = Samples(3);
  bank[1].TimesRight = -7;
  OpenFiles(bank);
  Keys({kEnter});
  ExportQuestions();
  std::string text = FileBytes("Question.Txt");
  EXPECT_EQ(text, TextOf(bank));
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, 30u);

  // Another bank, replaced by the text: the same three questions again.
  CloseQuestionFile(Ed.questionFile);
  ClosePlayerFile(Ed.playerFile);
  OpenFiles(Samples(10));
  Keys({"o", kEnter});
  ImportQuestions();
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(bank));
}

struct ImportCase {
  const char* name;
  int bank;
  std::string text;
  std::vector<std::string> keys;
  std::vector<QuestionRec> after;
};

TEST_F(QuestionTextScreensTest, ImportModes) {
  std::vector<QuestionRec> two = {SampleQuestion(21), SampleQuestion(22)};
  std::vector<QuestionRec> fivePlusTwo = Samples(5);
  fivePlusTwo.insert(fivePlusTwo.end(), two.begin(), two.end());
  QuestionRec blankSeven = EmptyQuestion();
  blankSeven.CorrectAnswer = 0;
  std::vector<QuestionRec> withBlank = two;
  withBlank.push_back(blankSeven);
  QuestionRec seven = SampleQuestion(21);
  seven.CorrectAnswer = 7;
  std::string sevenText = Block(seven);
  const ImportCase cases[] = {
      {"overwrite with two blocks leaves two", 10, TextOf(two), {"o", kEnter}, two},
      {"append adds after the last", 5, TextOf(two), {"a", kEnter}, fivePlusTwo},
      {"append through the menu", 5, TextOf(two), {kDown, kEnter, kEnter}, fivePlusTwo},
      {"cancel changes nothing", 5, TextOf(two), {"c"}, Samples(5)},
      {"Esc in the mode box changes nothing", 5, TextOf(two), {kEsc}, Samples(5)},
      {"an empty name changes nothing", 5, TextOf(two), {"o", kEsc}, Samples(5)},
      {"an empty file in overwrite mode empties the bank", 5, "", {"o", kEnter}, {}},
      {"an empty file appended changes nothing", 5, "", {"a", kEnter}, Samples(5)},
      {"no separator after the last block",
       0,
       TextOf(two).substr(0, TextOf(two).size() - 2),
       {"o", kEnter},
       two},
      {"one empty line after the last block is harmless", 0, TextOf(two) + "\r\n", {"o", kEnter}, two},
      {"eleven empty lines add one blank question", 0, TextOf(two) + Lines(11), {"o", kEnter}, withBlank},
      {"LF-only line ends read as one line: overwrite empties",
       4,
       "a\nb\nc\nd\ne\nf\n1\n0\n0\n\n",
       {"o", kEnter},
       {}},
      {"a right answer of 7 is taken", 0, sevenText, {"o", kEnter}, {seven}},
  };
  for (const ImportCase& c : cases) {
    OpenFiles(Samples(c.bank));
    PutFile("Question.Txt", c.text);
    Ed.importModeItem = 1;
    Keys(c.keys);
    ImportQuestions();
    EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(c.after)) << c.name;
    CloseQuestionFile(Ed.questionFile);
    ClosePlayerFile(Ed.playerFile);
    platform::ClearScriptedKeys();
  }
}

TEST_F(QuestionTextScreensTest, TheModeBoxAndTheNamePrompt) {
  OpenFiles(Samples(2));
  PutFile("Question.Txt", "");
  size_t modes = ShotNow();
  Keys({kDown});
  size_t append = ShotNow();
  Keys({kEnter});
  size_t prompt = ShotNow();
  Keys({kEsc});
  ImportQuestions();
  EXPECT_EQ(Ed.importModeItem, 2);  // remembered for the next import
  EXPECT_EQ(Ed.textFileName, "");   // Esc emptied the kept name

  const platform::ScreenState& m = Shot(modes);
  EXPECT_EQ(TextAt(m, 9, 9, 1), "\xC9");
  EXPECT_EQ(TextAt(m, 10, 10, 40), " Incoming Questions Should:             ");
  EXPECT_EQ(AttrAt(m, 10, 10), 0x1F);
  EXPECT_EQ(TextAt(m, 12, 12, 30), "O Overwrite Existing Questions");
  EXPECT_EQ(TextAt(m, 12, 13, 35), "A Be Appended to Existing Questions");
  EXPECT_EQ(TextAt(m, 12, 14, 23), "C Cancel Read Operation");
  for (int col = 11; col <= 45; ++col) EXPECT_EQ(AttrAt(m, col, 12), 0x70) << col;
  EXPECT_EQ(TextAt(m, 1, 25, 56), " Question Text File will Replace Current Question Bank  ");
  EXPECT_EQ(TextAt(Shot(append), 1, 25, 30), " Question Text File will be Ad");

  const platform::ScreenState& p = Shot(prompt);
  EXPECT_EQ(TextAt(p, 1, 3, 24), "\xC9\xCD[ Read Question File ]");
  EXPECT_EQ(TextAt(p, 79, 3, 1), "\xBB");
  EXPECT_EQ(TextAt(p, 3, 4, 40), "Enter name of text file: Question.Txt\xB0\xB0\xB0");
  EXPECT_EQ(TextAt(p, 78, 4, 1), "\xB0");  // 51 positions, to column 78

  // The next prompt starts empty.
  size_t empty = ShotNow();
  Keys({kEsc});
  ExportQuestions();
  EXPECT_EQ(TextAt(Shot(empty), 1, 3, 25), "\xC9\xCD[ Write Question File ]");
  EXPECT_EQ(TextAt(Shot(empty), 28, 4, 3), "\xB0\xB0\xB0");
}

TEST_F(QuestionTextScreensTest, FilesThatCannotBeOpenedLeaveTheBankAlone) {
  OpenFiles(Samples(4));
  std::string bank = FileBytes("QUESTION.DAT");
  Ed.textFileName = "missing.txt";
  Keys({"o", kEnter});
  size_t readBox = ShotNow();
  Keys({kEnter});
  ImportQuestions();
  EXPECT_EQ(CentredText(Shot(readBox), 11), "Errorcode #2 occurred in opening file.");
  EXPECT_EQ(CentredText(Shot(readBox), 12), "File NOT read");
  EXPECT_EQ(FileBytes("QUESTION.DAT"), bank);

  Ed.textFileName = "nodir/out.txt";
  Keys({kEnter});
  size_t writeBox = ShotNow();
  Keys({kEnter});
  ExportQuestions();
  EXPECT_EQ(CentredText(Shot(writeBox), 11), "Error #3 opening file!");
  EXPECT_EQ(CentredText(Shot(writeBox), 12), "File NOT written");
}

TEST_F(QuestionTextScreensTest, AnEmptyBankExportsAnEmptyFile) {
  OpenFiles({});
  Keys({kEnter});
  ExportQuestions();
  EXPECT_TRUE(fs::exists("Question.Txt"));
  EXPECT_EQ(FileBytes("Question.Txt"), "");
}

TEST_F(QuestionTextScreensTest, AppendingToAFullBankSaysNothingWasAdded) {
  std::vector<QuestionRec> full(32767, SampleQuestion(1));
  OpenFiles(full);
  std::string bank = FileBytes("QUESTION.DAT");
  PutFile("Question.Txt", TextOf({SampleQuestion(2)}));
  Keys({"a", kEnter});
  size_t box = ShotNow();
  Keys({kEnter});
  ImportQuestions();
  EXPECT_EQ(CentredText(Shot(box), 8), "Error #101 occured during while reading in questions");
  EXPECT_EQ(CentredText(Shot(box), 9), "Operation failed.  0 question(s) were added to the bank.");
  EXPECT_EQ(TextAt(Shot(box), 1, 25, 40), " Reading Question.Txt.  Please Wait...  ");
  EXPECT_EQ(FileBytes("QUESTION.DAT"), bank);
}

TEST(ImportErrorMessageTest, SaysWhatBecameOfTheBank) {
  EXPECT_EQ(ImportErrorMessage(true, 12),
            "Operation failed.  12 read in; the questions after them were kept.");
  EXPECT_EQ(ImportErrorMessage(false, 3), "Operation failed.  3 question(s) were added to the bank.");
  EXPECT_LE(ImportErrorMessage(true, 32767).size(), 74u);  // fits the error box
}

// A read error in the middle of an overwrite: the questions read before it
// replace the first ones, and the old questions after them stay.
struct BreakReadRec {
  std::string path;
  bool broken = false;
};

void BreakTheTextFile(int64_t, int64_t, void* context) {
  auto& state = *static_cast<BreakReadRec*>(context);
  if (state.broken) return;
  state.broken = true;
  // The reader's descriptor now reads a directory: its next read fails.
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target.filename() == state.path) {
      int dir = open(".", O_RDONLY | O_DIRECTORY);
      dup2(dir, std::stoi(entry.path().filename().string()));
      close(dir);
    }
  }
}

TEST_F(QuestionTextScreensTest, AReadErrorInOverwriteModeKeepsTheRestOfTheBank) {
  OpenFiles(Samples(5000));
  std::vector<QuestionRec> incoming;
  for (int i = 0; i < 3000; ++i) incoming.push_back(SampleQuestion(90000 + i));
  PutFile("BIG.TXT", TextOf(incoming));
  BreakReadRec state{"BIG.TXT"};
  TextTransferResult result =
      ImportQuestionText(Ed.questionFile, "BIG.TXT", ImportMode::kOverwrite, BreakTheTextFile, &state);
  ASSERT_NE(result.code, 0);
  ASSERT_GT(result.questions, 0);
  ASSERT_LT(result.questions, 3000);
  std::vector<QuestionRec> disk = QuestionsOnDisk();
  ASSERT_EQ(disk.size(), 5000u);
  EXPECT_TRUE(NumberedByPosition(disk));
  // Beyond the questions read (the last one perhaps cut short by the
  // error), the old bank is there as it was.
  std::vector<QuestionRec> old = Samples(5000);
  for (size_t i = static_cast<size_t>(result.questions); i < 5000; ++i) {
    old[i].RecordNo = static_cast<int16_t>(i + 1);
    ASSERT_EQ(disk[i], old[i]) << "question " << i + 1;
  }
  for (int32_t i = 0; i + 1 < result.questions; ++i) {
    incoming[static_cast<size_t>(i)].RecordNo = static_cast<int16_t>(i + 1);
    ASSERT_EQ(disk[static_cast<size_t>(i)], incoming[static_cast<size_t>(i)]) << "question " << i + 1;
  }
}

}  // namespace
}  // namespace editor_test
