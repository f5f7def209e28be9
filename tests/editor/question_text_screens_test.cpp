// Writing the bank to a question text file and reading it back through the
// utility's screens: the prompts, the modes, the files byte for byte, and
// the error boxes.
#include "editor/question_text_screens.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/question_text.h"
#include "editor/record_operations.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

using QuestionTextScreensTest = EditorTest;

// The text of one question as the export writes it.
std::string Block(const QuestionRec& q) {
  std::string text;
  // The order is the file format: two question lines, four answers, the right answer, the two
  // counts. The tenth, empty string becomes the bare CR LF that separates one block from the next.
  for (const std::string& line : {q.QuestionLine1, q.QuestionLine2, q.Answers[0], q.Answers[1], q.Answers[2],
                                  q.Answers[3], std::to_string(q.CorrectAnswer), std::to_string(q.TimesRight),
                                  std::to_string(q.TimesWrong), std::string()})
    text += line + "\r\n";
  return text;
}

// Blocks follow one another directly, so a text that isn't empty ends with a separator.
// ImportModes cuts off those last two bytes to get a file without one.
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

// Reads columns 4 to 77, so a box frame at column 3 stays out of the result. A row of spaces gives
// "", which ImportSaysWhatItDid relies on for a box without a second message.
std::string CenteredText(const platform::ScreenState& s, int line) {
  std::string text = TextAt(s, 4, line, 74);
  size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Round trip: the exported text must rebuild the bank byte for byte, even when it replaces a bank
// of another size.
TEST_F(QuestionTextScreensTest, ExportWritesTenLinesPerQuestionAndImportBringsThemBack) {
  std::vector<QuestionRec> bank = Samples(3);
  // A negative count has to survive as signed decimal text in both directions.
  bank[1].TimesRight = -7;
  OpenFiles(bank);
  Keys({kEnter});
  ExportQuestions();
  std::string text = FileBytes("Question.Txt");
  EXPECT_EQ(text, TextOf(bank));
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  // Three questions of ten lines, the separators included, make 30 line feeds.
  EXPECT_EQ(lines, 30u);

  // Another bank, replaced by the text: the same three questions again.
  CloseQuestionFile(Ed().questionFile);
  ClosePlayerFile(Ed().playerFile);
  // Ten questions against three in the text: if the import only wrote over the front of the bank,
  // seven old records would remain and the comparison below would fail.
  OpenFiles(Samples(10));
  // The keys are queued before the screen runs: "o" picks overwrite, Enter accepts the name
  // offered, "y" confirms the replacement.
  Keys({"o", kEnter, "y"});
  ImportQuestions();
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(bank));
}

// One import: a bank of so many sample questions, the text file's bytes, the keys typed, and the
// questions the bank must hold afterwards.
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
  QuestionRec linux = EmptyQuestion();
  linux.QuestionLine1 = "a";
  linux.QuestionLine2 = "b";
  for (int i = 0; i < 4; ++i) linux.Answers[i] = std::string(1, static_cast<char>('c' + i));
  linux.CorrectAnswer = 1;
  linux.RecordNo = 1;
  QuestionRec seven = SampleQuestion(21);
  // Only 1 to 4 name an answer. This block is the only one in its text, so refusing it leaves
  // nothing to store and the old three questions must stay despite the "y".
  seven.CorrectAnswer = 7;
  std::string sevenText = Block(seven);
  const ImportCase cases[] = {
      {"overwrite with two blocks leaves two", 10, TextOf(two), {"o", kEnter, "y"}, two},
      {"overwrite answered No changes nothing", 10, TextOf(two), {"o", kEnter, "n"}, Samples(10)},
      {"overwrite answered Esc changes nothing", 10, TextOf(two), {"o", kEnter, kEsc}, Samples(10)},
      {"overwrite of an empty bank asks nothing", 0, TextOf(two), {"o", kEnter}, two},
      {"append adds after the last", 5, TextOf(two), {"a", kEnter}, fivePlusTwo},
      {"append through the menu", 5, TextOf(two), {kDown, kEnter, kEnter}, fivePlusTwo},
      {"cancel changes nothing", 5, TextOf(two), {"c"}, Samples(5)},
      {"Esc in the mode box changes nothing", 5, TextOf(two), {kEsc}, Samples(5)},
      {"an empty name changes nothing", 5, TextOf(two), {"o", kEsc}, Samples(5)},
      {"an empty file in overwrite mode changes nothing", 5, "", {"o", kEnter, "y"}, Samples(5)},
      {"an empty file appended changes nothing", 5, "", {"a", kEnter}, Samples(5)},
      {"no separator after the last block",
       0,
       TextOf(two).substr(0, TextOf(two).size() - 2),
       {"o", kEnter},
       two},
      {"one empty line after the last block is harmless", 0, TextOf(two) + "\r\n", {"o", kEnter}, two},
      {"blank lines after the last block are harmless", 0, TextOf(two) + Lines(11), {"o", kEnter}, two},
      {"Linux line ends", 4, "a\nb\nc\nd\ne\nf\n1\n0\n0\n\n", {"o", kEnter, "y"}, {linux}},
      {"a right answer of 7 is refused", 3, sevenText, {"o", kEnter, "y"}, Samples(3)},
  };
  for (const ImportCase& c : cases) {
    OpenFiles(Samples(c.bank));
    PutFile("Question.Txt", c.text);
    // The screen remembers the last mode chosen. Without this reset the case that goes through the
    // menu with one Down from item 1 to append would depend on the case before it.
    Ed().importModeItem = 1;
    Keys(c.keys);
    ImportQuestions();
    EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(c.after)) << c.name;
    CloseQuestionFile(Ed().questionFile);
    ClosePlayerFile(Ed().playerFile);
    // A key left unread by one case would otherwise be typed into the next.
    platform::ClearScriptedKeys();
  }
}

// A bank replaced by a text is kept whole as QUESTION.DAT.BAK, after the
// sysop's yes to the question that says so.
TEST_F(QuestionTextScreensTest, OverwriteAsksAndKeepsTheOldBank) {
  OpenFiles(Samples(6));
  const std::string old = FileBytes("QUESTION.DAT");
  PutFile("Question.Txt", TextOf({SampleQuestion(30)}));
  Keys({"o", kEnter});
  // The picture is taken when the scripted keys reach this point, so it must be queued between the
  // keys that bring up the question and the one that answers it. The index is used after
  // ImportQuestions has run.
  size_t question = ShotNow();
  Keys({"n"});
  ImportQuestions();
  EXPECT_EQ(CenteredText(Shot(question), 11).find("Replace every question in the"), 2u);
  EXPECT_NE(CenteredText(Shot(question), 12).find("QUESTION.DAT.BAK keeps them"), std::string::npos);
  // Answering no must stop before the backup is made, not just before the bank is replaced.
  EXPECT_FALSE(fs::exists("QUESTION.DAT.BAK"));
  EXPECT_EQ(FileBytes("QUESTION.DAT"), old);

  // The capital Y counts as yes too; the last Enter closes the box that reports the result.
  Keys({"o", kEnter, "Y", kEnter});
  ImportQuestions();
  EXPECT_EQ(FileBytes("QUESTION.DAT.BAK"), old);
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes({SampleQuestion(30)}));

  // A text with nothing to store leaves the bank; the backup is a copy of
  // it, which a later edit of the bank in place does not touch.
  const std::string kept = FileBytes("QUESTION.DAT");
  PutFile("Question.Txt", "");
  Keys({"o", kEnter, "y", kEnter});
  ImportQuestions();
  EXPECT_EQ(FileBytes("QUESTION.DAT"), kept);
  // The backup was remade on this yes too: it now holds the one-question bank, no longer the six
  // questions saved before.
  EXPECT_EQ(FileBytes("QUESTION.DAT.BAK"), kept);
  QuestionRec edited = SampleQuestion(30);
  // Records on disk are numbered by position, so the copy handed over as the original carries
  // number 1 like the stored one.
  edited.RecordNo = 1;
  QuestionRec original = edited;
  edited.Answers[1] = "changed in place";
  ASSERT_EQ(SaveQuestionEdit(1, original, edited), 0);
  // Were the backup a hard link to the bank, both names would share the same bytes and the edit
  // would show up here.
  EXPECT_EQ(FileBytes("QUESTION.DAT.BAK"), kept);
}

TEST_F(QuestionTextScreensTest, TheModeBoxAndTheNamePrompt) {
  OpenFiles(Samples(2));
  PutFile("Question.Txt", "");
  // Three pictures of one run: the mode box as it opens, after Down, and the name prompt that
  // follows Enter. Esc then ends the import.
  size_t modes = ShotNow();
  Keys({kDown});
  size_t append = ShotNow();
  Keys({kEnter});
  size_t prompt = ShotNow();
  Keys({kEsc});
  ImportQuestions();
  EXPECT_EQ(Ed().importModeItem, 2);  // remembered for the next import
  EXPECT_EQ(Ed().textFileName, "");   // Esc emptied the kept name

  const platform::ScreenState& m = Shot(modes);
  EXPECT_EQ(TextAt(m, 9, 9, 1), "\xC9");
  EXPECT_EQ(TextAt(m, 10, 10, 40), " Incoming Questions Should:             ");
  EXPECT_EQ(AttrAt(m, 10, 10), 0x1F);
  EXPECT_EQ(TextAt(m, 12, 12, 30), "O Overwrite Existing Questions");
  EXPECT_EQ(TextAt(m, 12, 13, 35), "A Be Appended to Existing Questions");
  EXPECT_EQ(TextAt(m, 12, 14, 23), "C Cancel Read Operation");
  // The selected item is a bar of one colour, black on light grey. It starts a column before the
  // text and runs on past its end at column 41.
  for (int col = 11; col <= 45; ++col) EXPECT_EQ(AttrAt(m, col, 12), 0x70) << col;
  EXPECT_EQ(TextAt(m, 1, 25, 56), " Question Text File will Replace Current Question Bank  ");
  // The help on the bottom line follows the bar to the append item.
  EXPECT_EQ(TextAt(Shot(append), 1, 25, 30), " Question Text File will be Ad");

  const platform::ScreenState& p = Shot(prompt);
  EXPECT_EQ(TextAt(p, 1, 3, 24), "\xC9\xCD[ Read Question File ]");
  EXPECT_EQ(TextAt(p, 79, 3, 1), "\xBB");
  // The label takes 25 columns from column 3, so the input field starts at column 28 and its 51
  // positions end at 78. Unused positions show the shade character.
  EXPECT_EQ(TextAt(p, 3, 4, 40), "Enter name of text file: Question.Txt\xB0\xB0\xB0");
  EXPECT_EQ(TextAt(p, 78, 4, 1), "\xB0");  // 51 positions, to column 78

  // The next prompt starts empty.
  size_t empty = ShotNow();
  Keys({kEsc});
  ExportQuestions();
  EXPECT_EQ(TextAt(Shot(empty), 1, 3, 25), "\xC9\xCD[ Write Question File ]");
  // Column 28 is the field's first position; shading there means no name was offered, as the Esc
  // in the import cleared it.
  EXPECT_EQ(TextAt(Shot(empty), 28, 4, 3), "\xB0\xB0\xB0");
}

TEST_F(QuestionTextScreensTest, FilesThatCannotBeOpenedLeaveTheBankAlone) {
  OpenFiles(Samples(4));
  std::string bank = FileBytes("QUESTION.DAT");
  Ed().textFileName = "missing.txt";
  // No "y" is needed: the error box comes right after the name, before any question about
  // replacing the bank.
  Keys({"o", kEnter});
  size_t readBox = ShotNow();
  Keys({kEnter});
  ImportQuestions();
  EXPECT_EQ(CenteredText(Shot(readBox), 11), "Errorcode #2 occurred in opening file.");
  EXPECT_EQ(CenteredText(Shot(readBox), 12), "File NOT read");
  EXPECT_EQ(FileBytes("QUESTION.DAT"), bank);

  Ed().textFileName = "nodir/out.txt";
  Keys({kEnter});
  size_t writeBox = ShotNow();
  Keys({kEnter});
  ExportQuestions();
  // A missing directory gives 3, where the missing file above gave 2.
  EXPECT_EQ(CenteredText(Shot(writeBox), 11), "Error #3 opening file!");
  EXPECT_EQ(CenteredText(Shot(writeBox), 12), "File NOT written");
}

// The bank file still has its placeholder record, which must not come out as a block of ten lines.
TEST_F(QuestionTextScreensTest, AnEmptyBankExportsAnEmptyFile) {
  OpenFiles({});
  Keys({kEnter});
  ExportQuestions();
  EXPECT_TRUE(fs::exists("Question.Txt"));
  EXPECT_EQ(FileBytes("Question.Txt"), "");
}

TEST_F(QuestionTextScreensTest, AppendingToAFullBankSaysNothingWasAdded) {
  // 32767 is the largest value of a 16-bit RecordNo, so one more question could not be numbered.
  std::vector<QuestionRec> full(32767, SampleQuestion(1));
  OpenFiles(full);
  std::string bank = FileBytes("QUESTION.DAT");
  PutFile("Question.Txt", TextOf({SampleQuestion(2)}));
  Keys({"a", kEnter});
  size_t box = ShotNow();
  Keys({kEnter});
  ImportQuestions();
  EXPECT_EQ(CenteredText(Shot(box), 8), "0 question(s) read in; the bank is full at 32767 questions");
  // The entry that found no room is named by the line its block starts on, here the first of the
  // file.
  EXPECT_EQ(CenteredText(Shot(box), 9), "1 entry not stored, from line 1 on.");
  EXPECT_EQ(TextAt(Shot(box), 1, 25, 40), " Reading Question.Txt.  Please Wait...  ");
  EXPECT_EQ(FileBytes("QUESTION.DAT"), bank);
}

// The box after the read says how many questions were stored and names the
// first problem by its line.
TEST_F(QuestionTextScreensTest, ImportSaysWhatItDid) {
  QuestionRec nine = SampleQuestion(3);
  nine.CorrectAnswer = 9;
  // Its times right, the eighth line of the block, is replaced by 99999 in the text. The search
  // includes the CR LF before the number so that it matches only at the start of a line, and the
  // replaced length counts those two bytes.
  QuestionRec counted = SampleQuestion(4);
  const struct {
    const char* name;
    std::string text;
    std::string heading, message;
    // 0x07 is the plain grey on black of a read without problems, 0x4F the white on red used when
    // something was refused, changed or not found.
    uint8_t attr;  // of the box's frame
  } cases[] = {
      {"all stored", TextOf(Samples(2)), "2 question(s) read in", "", 0x07},
      {"one refused", TextOf({SampleQuestion(1), nine}),
       "1 question(s) read in, 1 entry refused (see FROTHWIT.LOG)",
       "Line 17: right answer '9' is not 1, 2, 3 or 4; entry not stored", 0x4F},
      {"a count clamped",
       TextOf({counted}).replace(TextOf({counted}).find("\r\n" + std::to_string(counted.TimesRight)),
                                 2 + std::to_string(counted.TimesRight).size(), "\r\n99999"),
       "1 question(s) read in, some values made to fit (see FROTHWIT.LOG)",
       "Line 8: times right 99999 does not fit in -32768 to 32767; 32767 taken", 0x4F},
      {"nothing to read", "\r\n\r\n", "No question in Question.Txt could be read in",
       "The question bank is as it was.", 0x4F},
  };
  for (const auto& c : cases) {
    OpenFiles(Samples(5));
    PutFile("Question.Txt", c.text);
    Ed().importModeItem = 1;
    Keys({"o", kEnter, "y"});
    size_t box = ShotNow();
    Keys({kEnter});
    ImportQuestions();
    EXPECT_EQ(CenteredText(Shot(box), 8), c.heading) << c.name;
    EXPECT_EQ(CenteredText(Shot(box), 9), c.message) << c.name;
    // Column 3, row 7 lies on the frame: one row above the heading and one column left of where
    // CenteredText starts.
    EXPECT_EQ(AttrAt(Shot(box), 3, 7), c.attr) << c.name;
    CloseQuestionFile(Ed().questionFile);
    ClosePlayerFile(Ed().playerFile);
    platform::ClearScriptedKeys();
  }
}

}  // namespace
}  // namespace editor_test
