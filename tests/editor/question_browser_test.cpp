// The question list: rows, scrolling, paging, opening, insert, delete with
// renumbering, find, go to and shuffle, on the screen and on disk.
#include "editor/question_browser.h"

#include <algorithm>

#include "common/question_counts.h"
#include "editor/record_operations.h"
#include "editor/screen_pieces.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

// Tests here are written as scripts: Keys() queues keystrokes, ShotNow() marks a point between
// them and returns an index, and nothing runs until QuestionBrowser() is called. That call works
// through the queue, so Shot(index) is read after it returns. The queue must hold the keys in the
// order the list, its boxes and the form will ask for them, normally ending with the Esc that
// closes the list. The helpers turn list rows and the position display into fixed-width text.
class QuestionBrowserTest : public EditorTest {
 protected:
  // The number column of a list row on a screen (line 4 is row 1).
  static std::string Number(const platform::ScreenState& s, int row) { return TextAt(s, 5, 3 + row, 5); }
  // The display reads "[    1 /     0  ]" from column 60. Starting at 61 skips the bracket, and 13
  // characters cover two five-wide numbers and the " / " between them.
  static std::string Display(const platform::ScreenState& s) { return TextAt(s, 61, 2, 13); }
  static std::vector<std::string> Digits(const std::string& text) {
    std::vector<std::string> keys;
    for (char ch : text) keys.push_back(std::string(1, ch));
    return keys;
  }
};

TEST_F(QuestionBrowserTest, EmptyBankShowsBlankRowsAndEnterOnRowOneCreatesQuestionOne) {
  OpenFiles({});
  size_t list = ShotNow();
  Keys({kEnter});
  size_t form = ShotNow();
  Keys({kEsc, kDown, kDown, kEnter});  // Enter on row 3 (position 3 > count + 1): nothing
  size_t after = ShotNow();
  // The bar is still on blank row 3 of a bank that now holds one question, so Delete must not open
  // its confirmation box.
  Keys({kDel});
  size_t afterDel = ShotNow();
  Keys({kEsc});
  QuestionBrowser();

  const platform::ScreenState& s = Shot(list);
  EXPECT_EQ(TextAt(s, 3, 2, 21), "\xC9\xCD[ Select Question ]");
  EXPECT_EQ(AttrAt(s, 6, 2), 0x02);
  EXPECT_EQ(TextAt(s, 60, 2, 17), "[    1 /     0  ]");
  EXPECT_EQ(AttrAt(s, 60, 2), 0x07);
  EXPECT_EQ(AttrAt(s, 61, 2), 0x02);
  EXPECT_EQ(TextAt(s, 4, 3, 74),
            " ##### Question                                              Right  Wrong ");
  EXPECT_EQ(AttrAt(s, 4, 3), 0x1F);
  EXPECT_EQ(TextAt(s, 4, 20, 74),
            " \030\031 PgDn PgUp to Move     ENTER to Edit     INS to Insert New Question    ");
  EXPECT_EQ(TextAt(s, 4, 21, 74),
            " R to Randomize     G = Go To #     F = Find      DEL to Delete Question  ");
  for (int line = 4; line <= 19; ++line) EXPECT_EQ(TextAt(s, 4, line, 74), std::string(74, ' ')) << line;
  // The bar colours just the five columns of the number, 5 to 9; column 10 already has the normal
  // attribute.
  for (int col = 5; col <= 9; ++col) EXPECT_EQ(AttrAt(s, col, 4), 0x70);
  EXPECT_EQ(AttrAt(s, 10, 4), 0x07);
  EXPECT_EQ(TextAt(s, 1, 25, 80), std::string(80, ' '));
  EXPECT_EQ(AttrAt(s, 1, 25), 0x70);

  EXPECT_EQ(TextAt(Shot(form), 1, 4, 19), "\xC9\xCD[ Edit Question ]");
  EXPECT_EQ(Display(Shot(after)), "    3 /     1");
  // Leaving the new form with Esc does not take question 1 back: the row has its number and a
  // blank text, and the record is on disk.
  EXPECT_EQ(TextAt(Shot(after), 5, 4, 27), "    1  " + std::string(20, ' '));
  EXPECT_EQ(TextAt(Shot(afterDel), 22, 11, 10), TextAt(Shot(after), 22, 11, 10));  // no yes/no box

  QuestionRec one = EmptyQuestion();
  one.RecordNo = 1;
  EXPECT_EQ(QuestionsOnDisk(), std::vector<QuestionRec>{one});
}

TEST_F(QuestionBrowserTest, RowsShowNumberTextAndCounters) {
  std::vector<QuestionRec> bank = Samples(3);
  // Sixty characters are ten more than a row shows, so the expected row is cut to 50. The text on
  // disk may be longer than what the list displays.
  bank[1].QuestionLine1 = std::string(60, 'x');
  // The lowest 16-bit value takes six characters in a column five wide. It pushes the next counter
  // one place to the right, which is why this row is read 73 columns wide and its neighbour 72.
  bank[1].TimesRight = -32768;
  bank[1].TimesWrong = 32767;
  OpenFiles(bank);
  size_t list = ShotNow();
  Keys({kEsc});
  QuestionBrowser();
  const platform::ScreenState& s = Shot(list);
  EXPECT_EQ(TextAt(s, 5, 4, 72), "    1  Question number 1" + std::string(36, ' ') + "    1      2");
  EXPECT_EQ(TextAt(s, 5, 5, 73), "    2  " + std::string(50, 'x') + "   -32768  32767");
  EXPECT_EQ(Display(s), "    1 /     3");
}

// Each row: a bank size, keys in the list, and then the window: the number
// shown on row 1, the highlighted row's line, and the position display.
struct MoveCase {
  const char* name;
  int bank;
  std::vector<std::string> keys;
  // Kept as the five-wide text on the screen, and also parsed with std::stoi to work out the
  // numbers expected on the other rows.
  std::string firstNumber;
  // Counted from 1 within the window, so the screen line is 3 + barRow.
  int barRow;
  std::string display;
};

TEST_F(QuestionBrowserTest, MovingAndPaging) {
  // Fifteen Downs take the bar from row 1 to row 16 without scrolling. The sixteenth, added to
  // down16 below, is the one that tests the edge of the window.
  std::vector<std::string> sixteenDowns(15, kDown);
  std::vector<std::string> down16 = sixteenDowns;
  down16.push_back(kDown);
  // Go To puts question 36 on the bottom row, so the window starts at 21. A full PgDn would start
  // at 37, but it stops at 25, the last start that still fills 16 rows of a 40 question bank.
  std::vector<std::string> goto36 = {"g", "3", "6", kEnter};
  // The position may pass the count: with 5 questions the bar can stand on blank row 16 and the
  // display says 16 / 5. The extended codes 71 and 73 equal the letters G and I, so the last case
  // shows that Home and PgUp do not trigger Go To or Insert.
  const MoveCase cases[] = {
      {"Down from row 16 scrolls by one", 40, down16, "    2", 16, "   17 /    40"},
      {"Down on row 16 of 5 stays", 5, down16, "    1", 16, "   16 /     5"},
      {"Up on row 1 at the top stays", 40, {kUp}, "    1", 1, "    1 /    40"},
      {"PgDn from 20 gives a full last page",
       40,
       {goto36[0], goto36[1], goto36[2], goto36[3], kPgDn},
       "   25",
       16,
       "   40 /    40"},
      {"PgDn then PgUp", 40, {kDown, kDown, kPgDn, kPgUp}, "    1", 3, "    3 /    40"},
      {"End, Home", 40, {kEnd, kHome}, "    1", 1, "    1 /    40"},
      {"Up from a scrolled top", 40, {kPgDn, kUp}, "   16", 1, "   16 /    40"},
      {"PgUp never goes above the first", 40, {kPgDn, kPgUp, kPgUp}, "    1", 1, "    1 /    40"},
      {"Home and PgUp are no letters",
       40,
       {kit_test::Ext(71), kit_test::Ext(73)},
       "    1",
       1,
       "    1 /    40"},
  };
  for (const MoveCase& c : cases) {
    OpenFiles(Samples(c.bank));
    Keys(c.keys);
    size_t shot = ShotNow();
    Keys({kEsc});
    QuestionBrowser();
    const platform::ScreenState& s = Shot(shot);
    EXPECT_EQ(Number(s, 1), c.firstNumber) << c.name;
    EXPECT_EQ(AttrAt(s, 5, 3 + c.barRow), 0x70) << c.name;
    EXPECT_EQ(Display(s), c.display) << c.name;
    // The rows follow each other from the first.
    int first = std::stoi(c.firstNumber);
    for (int row = 1; row <= 16; ++row) {
      int p = first + row - 1;
      // Rows past the end of the bank must be blank. With 5 questions, rows 6 to 16 expect five
      // spaces.
      std::string want = p <= c.bank ? RightAligned(p, 5) : "     ";
      EXPECT_EQ(Number(s, row), want) << c.name << " row " << row;
    }
    // Moving through the list must leave the question file byte for byte as it was.
    EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(Samples(c.bank))) << c.name;
    // The next pass opens both files again with a bank of its own, so this pair is closed first.
    CloseQuestionFile(Ed().questionFile);
    ClosePlayerFile(Ed().playerFile);
  }
}

TEST_F(QuestionBrowserTest, DeleteCompactsAndRenumbers) {
  OpenFiles(Samples(10));
  // Two Downs put the bar on question 3, which is index 2 in the expected bank below.
  Keys({kDown, kDown, kDel});
  size_t ask = ShotNow();
  Keys({"y"});
  size_t after = ShotNow();
  Keys({kEsc});
  QuestionBrowser();

  EXPECT_EQ(TextAt(Shot(ask), 22, 11, 36), " You are about to PERMENANTLY erase ");
  EXPECT_EQ(TextAt(Shot(ask), 22, 12, 30), " this question.  Are you sure?");
  std::vector<QuestionRec> want = Samples(10);
  want.erase(want.begin() + 2);
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(want));
  const platform::ScreenState& s = Shot(after);
  // Row numbers come from the position in the file: the former question 4 moves up into the gap
  // and is listed as 3, with the bar still on that row.
  EXPECT_EQ(TextAt(s, 5, 6, 30), "    3  Question number 4      ");
  EXPECT_EQ(Display(s), "    3 /     9");
  EXPECT_EQ(AttrAt(s, 5, 6), 0x70);
  // Nine questions remain, so the tenth row must have been cleared and not left showing its old
  // content.
  EXPECT_EQ(Number(s, 10), "     ");
}

struct DeleteCase {
  const char* name;
  int bank;
  std::vector<std::string> keys;
  // The position counted from 1, which leaves 0 free to mean that the bank stays as it was.
  int removed;  // 0: none
};

TEST_F(QuestionBrowserTest, DeleteCases) {
  // The box opens with No highlighted, so Enter alone keeps the question and Down then Enter
  // removes it. In the scrolled case PgDn goes to question 17 and Down to 18. End in a bank of 5
  // reaches blank row 16, where there is nothing to delete. Extended code 68 is F10 and equals the
  // letter D, yet must not act as one.
  const DeleteCase cases[] = {
      {"No keeps the question", 10, {kDel, "n"}, 0},
      {"Esc keeps the question", 10, {"d", kEsc}, 0},
      {"Enter on No keeps it", 10, {kDel, kEnter}, 0},
      {"Yes through the menu", 10, {kDel, kDown, kEnter}, 1},
      {"the only question stays", 1, {kDel, "y"}, 0},
      {"a blank row has nothing to delete", 5, {kEnd, kDel, "y"}, 0},
      {"the last question", 5, {kDown, kDown, kDown, kDown, "D", "Y"}, 5},
      {"F10 has the code of D but is no letter", 5, {kit_test::Ext(68), "y"}, 0},
      {"on a scrolled page", 40, {kPgDn, kDown, kDel, "y"}, 18},
  };
  for (const DeleteCase& c : cases) {
    OpenFiles(Samples(c.bank));
    Keys(c.keys);
    Keys({kEsc});
    QuestionBrowser();
    std::vector<QuestionRec> want = Samples(c.bank);
    if (c.removed) want.erase(want.begin() + c.removed - 1);
    EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(want)) << c.name;
    CloseQuestionFile(Ed().questionFile);
    ClosePlayerFile(Ed().playerFile);
    // A case whose box did not open may end with keys still queued; they would otherwise drive the
    // list of the next case.
    platform::ClearScriptedKeys();
  }
}

TEST_F(QuestionBrowserTest, DeleteOnRowSixteenOfAScrolledWindowShowsRowOne) {
  OpenFiles(Samples(40));
  Keys({kPgDn, kEnd, kDel, "y"});  // top 16, position 32
  size_t after = ShotNow();
  Keys({kEsc});
  QuestionBrowser();
  const platform::ScreenState& s = Shot(after);
  // Before the delete the window ran from 17 to 32 with the bar on its last row. Afterwards it
  // starts one question earlier, at 16.
  EXPECT_EQ(Number(s, 1), "   16");
  EXPECT_EQ(Display(s), "   32 /    39");  // the display is written before the bar moves to row 1
  // Index 31 is position 32. Finding the former question 33 there shows that the highlighted
  // question was the one removed.
  EXPECT_EQ(QuestionsOnDisk()[31].QuestionLine1, "Question number 33");
}

struct FindCase {
  const char* name;
  std::vector<std::string> keys;
  std::string display;
  // The search text as stored afterwards: "float" and "FLOAT" both become "Float", and leaving the
  // box with Esc stores an empty text.
  std::string kept;
};

TEST_F(QuestionBrowserTest, Find) {
  std::vector<QuestionRec> bank = Samples(30);
  // The two matches lie in different fields and in different letter case: question 20 has one in
  // its third answer, question 25 in its second text line. A search that looked at the first line
  // alone would miss both.
  bank[19].Answers[2] = "A Float in the parade";
  bank[24].QuestionLine2 = "boats that FLOAT";
  std::vector<std::string> f = {"f"};
  // The keys to press first are taken by value and returned with the search appended, so calls can
  // be nested to script two searches in a row.
  auto typed = [&](const std::string& text, std::vector<std::string> before = {}) {
    before.push_back("f");
    for (char ch : text) before.push_back(std::string(1, ch));
    before.push_back(kEnter);
    return before;
  };
  // "oat" occurs inside "Float" and "boats" but starts no word, so the search runs out and lands
  // on question 30, the last. Starting at 21 skips the match at 20 and finds 25. In the Esc case
  // four Downs reach question 5, and the cancelled search leaves the bar on 4.
  const FindCase cases[] = {
      {"float finds Float at the start of a word", typed("float"), "   20 /    30", "Float"},
      {"FLOAT too", typed("FLOAT"), "   20 /    30", "Float"},
      {"flo too", typed("flo"), "   20 /    30", "Flo"},
      {"oat is inside a word: nothing, the last question", typed("oat"), "   30 /    30", "Oat"},
      {"the search starts at the highlight itself", typed("float", {kDown, kDown}), "   20 /    30", "Float"},
      {"from the match on, the next", typed("float", typed("float", {kDown})), "   20 /    30", "Float"},
      {"past the first match", typed("float", {"g", "2", "1", kEnter}), "   25 /    30", "Float"},
      {"a digit first matches inside words", typed("7"), "    7 /    30", "7"},
      {"Esc searches nothing and goes one back",
       {kDown, kDown, kDown, kDown, "f", "x", kEsc, kEsc},
       "    4 /    30",
       ""},
  };
  for (const FindCase& c : cases) {
    OpenFiles(bank);
    // The stored text outlives a single run of the list and is offered in the next search box, so
    // it is emptied to give the cases the same start.
    Ed().searchText.clear();
    Keys(c.keys);
    size_t shot = ShotNow();
    Keys({kEsc});
    QuestionBrowser();
    EXPECT_EQ(Display(Shot(shot)), c.display) << c.name;
    EXPECT_EQ(Ed().searchText, c.kept) << c.name;
    CloseQuestionFile(Ed().questionFile);
    ClosePlayerFile(Ed().playerFile);
  }
}

TEST_F(QuestionBrowserTest, FindTwiceWithTheKeptTextStaysAndPlacesTheMatchOnRowEight) {
  std::vector<QuestionRec> bank = Samples(30);
  bank[19].Answers[2] = "A Float in the parade";
  OpenFiles(bank);
  Keys({"f", "f", "l", "o", "a", "t", kEnter});
  size_t first = ShotNow();
  // The second search opens with the stored text in the box and is accepted with Enter alone.
  // Since a search starts at the highlighted question, question 20 matches again and the window
  // does not move.
  Keys({"f"});
  size_t box = ShotNow();
  Keys({kEnter});
  size_t second = ShotNow();
  Keys({kEsc});
  QuestionBrowser();
  EXPECT_EQ(Number(Shot(first), 1), "   13");
  EXPECT_EQ(AttrAt(Shot(first), 5, 11), 0x70);
  EXPECT_EQ(TextAt(Shot(box), 5, 5, 50), "\xC9" + std::string(48, '\xCD') + "\xBB");
  EXPECT_EQ(TextAt(Shot(box), 6, 6, 21), " Search String: Float");
  EXPECT_EQ(TextAt(Shot(box), 1, 25, 23), " Searching Database... ");
  EXPECT_EQ(Display(Shot(second)), "   20 /    30");
  EXPECT_EQ(Number(Shot(second), 1), "   13");
}

// A match near the start shows the questions the search has just read: the
// list is the one a fresh read of the same window draws (paging away and
// back), rows past the count blank.
TEST_F(QuestionBrowserTest, TheListAfterASearchIsTheListAFreshReadDraws) {
  struct Case {
    int size, match;
    const char* display;
    const char* lastRow;  // the number on row 16
  };
  // The search reads 16 questions, then 32: a match at 30 is shown in a
  // window of its second read.
  const Case cases[] = {{30, 5, "    5 /    30", "   16"},
                        {10, 5, "    5 /    10", "     "},
                        {60, 30, "   30 /    60", "   38"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.match);
    std::vector<QuestionRec> bank = Samples(c.size);
    bank[static_cast<size_t>(c.match - 1)].Answers[1] = "A Float in the parade";
    OpenFiles(bank);
    Ed().searchText.clear();
    Keys({"f", "f", "l", "o", "a", "t", kEnter});
    size_t found = ShotNow();
    // Paging away and back makes the list read the window from the file again, giving a screen to
    // compare with the one the search drew from its own reads.
    Keys({kPgDn, kPgUp});
    size_t again = ShotNow();
    Keys({kEsc});
    QuestionBrowser();
    EXPECT_EQ(Display(Shot(found)), c.display);
    EXPECT_EQ(Number(Shot(found), 16), c.lastRow);
    EXPECT_TRUE(SameCells(Shot(found), Shot(again), 2, 25));
    CloseQuestionFile(Ed().questionFile);
    ClosePlayerFile(Ed().playerFile);
  }
}

TEST_F(QuestionBrowserTest, GoTo) {
  OpenFiles(Samples(40));
  Keys({"g"});
  size_t box = ShotNow();
  Keys({"3", "0", kEnter});
  size_t at30 = ShotNow();
  Keys({"G", kEnter});  // empty: the highlighted question, moved to the bottom row
  size_t again = ShotNow();
  // 41 is past the count, -1 is below the first question and "x" is no number. The box stays open
  // after each of them, so the keys that follow still go into it.
  Keys({"g", "4", "1", kEnter, "-", "1", kEnter, "x", kEnter, "5", kEnter});  // refused until 5
  size_t at5 = ShotNow();
  Keys({"g", kEsc});  // Esc empties: the highlighted question
  size_t esc = ShotNow();
  Keys({kEsc});
  QuestionBrowser();
  EXPECT_EQ(TextAt(Shot(box), 11, 11, 19), " Goto Question #   ");
  EXPECT_EQ(AttrAt(Shot(box), 11, 11), 0x1F);
  EXPECT_EQ(TextAt(Shot(box), 1, 25, 40), " Move directly to a specific question # ");
  EXPECT_EQ(TextAt(Shot(box), 17, 12, 5), "\xB0\xB0\xB0\xB0\xB0");
  EXPECT_EQ(Display(Shot(at30)), "   30 /    40");
  // The target is placed on the bottom row, so the window starts at 30 - 15 = 15. Question 5 has
  // too few questions before it, and its window starts at 1.
  EXPECT_EQ(Number(Shot(at30), 1), "   15");
  EXPECT_EQ(Display(Shot(again)), "   30 /    40");
  EXPECT_EQ(Number(Shot(again), 1), "   15");
  EXPECT_EQ(Display(Shot(at5)), "    5 /    40");
  EXPECT_EQ(Number(Shot(at5), 1), "    1");
  EXPECT_EQ(Display(Shot(esc)), "    5 /    40");
}

TEST_F(QuestionBrowserTest, InsertAppendsOnlyWhatWasSaved) {
  OpenFiles(Samples(40));
  Keys({kIns, kEsc});  // "Exit without Save": nothing is added
  size_t blank = ShotNow();
  // Enter opens the first text line of the form. After the text, End moves to the form's last
  // entry, "Exit without Save", and Up goes from there to "Save and Exit".
  Keys({"i", kEnter, "N", "e", "w", kEnter, kEnd, kUp, kEnter});  // line 1 typed, then "Save and Exit"
  size_t saved = ShotNow();
  Keys({kEsc});
  QuestionBrowser();
  std::vector<QuestionRec> want = Samples(40);
  QuestionRec typed = EmptyQuestion();
  typed.QuestionLine1 = "New";
  // Insert adds the new question at the end of the bank, wherever the bar was when the key was
  // pressed.
  want.push_back(typed);
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(want));
  // Even the abandoned insert moves the list: it shows the last page with the bar on question 40,
  // while the count is unchanged.
  EXPECT_EQ(Display(Shot(blank)), "   40 /    40");
  EXPECT_EQ(Number(Shot(blank), 16), "   40");
  EXPECT_EQ(Display(Shot(saved)), "   41 /    41");
  EXPECT_EQ(TextAt(Shot(saved), 5, 19, 10), "   41  New");
}

TEST_F(QuestionBrowserTest, InsertIntoASmallBankHighlightsTheNewRow) {
  OpenFiles(Samples(3));
  Keys({kIns, "q", "X", kEnter, kEnd, kUp, kEnter});
  size_t shot = ShotNow();
  Keys({kEsc});
  QuestionBrowser();
  EXPECT_EQ(Display(Shot(shot)), "    4 /     4");
  EXPECT_EQ(AttrAt(Shot(shot), 5, 7), 0x70);
}

TEST_F(QuestionBrowserTest, EditingWritesTheRecordOnlyWhenSaved) {
  OpenFiles(Samples(5));
  std::string before = FileBytes("QUESTION.DAT");
  Keys({kDown, kEnter, kEnter, "C", "h", "a", "n", "g", "e", "d", kEnter, kEsc, "n"});  // changed, then Esc
  QuestionBrowser();
  EXPECT_EQ(FileBytes("QUESTION.DAT"), before);

  // Esc on the changed form and Yes to its question: saved as "Save and Exit" does.
  Keys({kDown, kDown, kEnter, kEnter, "N", "e", "w", kEnter, kEsc, "y", kEsc});
  // A new call starts with the bar on question 1 again, whatever the previous run did, so the two
  // Downs lead to question 3.
  QuestionBrowser();
  std::vector<QuestionRec> saved = Samples(5);
  saved[2].QuestionLine1 = "New";
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(saved));
  // Puts the first bank back, so that the last run is compared with a bank holding a single
  // change.
  PutFile("QUESTION.DAT", before);

  Keys({kDown, kEnter, kEnter, "C", "h", "a", "n", "g", "e", "d", kEnter, kEnd, kUp, kEnter, kEsc});
  QuestionBrowser();
  std::vector<QuestionRec> want = Samples(5);
  want[1].QuestionLine1 = "Changed";
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(want));
}

TEST_F(QuestionBrowserTest, ShuffleKeepsEveryQuestionAndNumbersThemByPosition) {
  OpenFiles(Samples(20));
  // PgDn moves the window away from the top first; otherwise the check for position 1 after the
  // shuffle would prove nothing.
  Keys({kPgDn, "r"});
  size_t box = ShotNow();
  Keys({"a", kEnter, "5", "0", kEnter});  // asked again until a number
  size_t after = ShotNow();
  Keys({kEsc});
  QuestionBrowser();
  EXPECT_EQ(TextAt(Shot(box), 11, 11, 19), " Number of passes? ");
  EXPECT_EQ(TextAt(Shot(box), 1, 25, 52), " How many times should FW_Util swap two questions?  ");
  EXPECT_EQ(Display(Shot(after)), "    1 /    20");

  std::vector<QuestionRec> disk = QuestionsOnDisk();
  EXPECT_TRUE(NumberedByPosition(disk));
  std::vector<QuestionRec> original = Samples(20);
  // The comparison bank is numbered by position first. Renumbering alone therefore cannot make the
  // two differ, and the check passes only if the order has changed.
  EXPECT_NE(disk, [&] {
    std::vector<QuestionRec> numbered = original;
    for (size_t i = 0; i < numbered.size(); ++i) numbered[i].RecordNo = static_cast<int16_t>(i + 1);
    return numbered;
  }());
  auto byText = [](QuestionRec q) {
    q.RecordNo = 0;
    return q.QuestionLine1;
  };
  std::vector<std::string> got, want;
  for (const QuestionRec& q : disk) got.push_back(byText(q));
  for (const QuestionRec& q : original) want.push_back(byText(q));
  // Sorting both lists removes the order, so equality means that no question was lost or doubled
  // by the swaps.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  // Counters travel with their questions.
  for (const QuestionRec& q : disk) {
    // "Question number " is 16 characters long, so the rest of the line is the question's original
    // number. Sample 7 was made with 7 right and 14 wrong answers, and must still have them
    // wherever it ended up.
    int i = std::stoi(q.QuestionLine1.substr(16));
    EXPECT_EQ(q.TimesRight, i);
    EXPECT_EQ(q.TimesWrong, 2 * i);
  }
}

TEST_F(QuestionBrowserTest, ShuffleOfNoPassesChangesNothingButTheWindow) {
  OpenFiles(Samples(20));
  std::string before = FileBytes("QUESTION.DAT");
  // Zero is accepted as a number of passes, unlike the letter in the test above, which makes the
  // box ask again.
  Keys({kPgDn, "r", "0"});
  Keys({kEnter});
  size_t after = ShotNow();
  Keys({kEsc});
  QuestionBrowser();
  EXPECT_EQ(FileBytes("QUESTION.DAT"), before);
  // The window returns to the first question although no swap took place; PgDn had moved it down
  // before.
  EXPECT_EQ(Number(Shot(after), 1), "    1");
  EXPECT_EQ(AttrAt(Shot(after), 5, 4), 0x70);
}

TEST_F(QuestionBrowserTest, ShuffleOfAnEmptyBankFailsAtOnce) {
  // Enter in the error box keeps the list open: the G that follows opens
  // its box.
  OpenFiles({});
  Keys({"r", "5", kEnter});
  size_t error = ShotNow();
  Keys({kEnter, "g"});
  size_t gotoBox = ShotNow();
  Keys({kEsc, kEsc});
  QuestionBrowser();
  std::string heading = "Error #100 occured during randomization";
  EXPECT_EQ(TextAt(Shot(error), 40 - 20, 11, static_cast<int>(heading.size())), heading);
  EXPECT_EQ(TextAt(Shot(gotoBox), 11, 11, 19), " Goto Question #   ");
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes({}));
  // The failed shuffle is reported in its box and must not set the flag that stops the program.
  EXPECT_FALSE(Kit().AbortFlag);
}

TEST_F(QuestionBrowserTest, EscInTheShuffleErrorBoxClosesTheListToo) {
  OpenFiles({});
  // Esc is meant for the error box but ends the list as well. The "x" is there as a marker: it
  // stays in the queue if the list has really stopped reading.
  Keys({"r", "5", kEnter, kEsc, "x"});
  QuestionBrowser();
  EXPECT_GE(platform::NextScriptedKeyDue(), 0);  // the x was never read by the list
}

TEST_F(QuestionBrowserTest, ShortOrNoisyFilesAreShownAsFarAsTheyGo) {
  // A partial record after three questions is not a question; a length
  // byte above 75 shows 75 characters (of which the row shows 50).
  std::string bytes = BankBytes(Samples(3));
  // Steps over two whole records and two more bytes to reach a length byte, then sets it to 200,
  // far above the 75 characters the field can hold.
  bytes[kQuestionRecSize * 2 + 2] = static_cast<char>(200);
  bytes += std::string(100, 'z');
  PutFile("QUESTION.DAT", bytes);
  PutFile("PLAYERS.DAT", PlayerFileBytes({}));
  OpenExisting();
  size_t shot = ShotNow();
  Keys({kEsc});
  QuestionBrowser();
  EXPECT_EQ(Display(Shot(shot)), "    1 /     3");
  EXPECT_EQ(Number(Shot(shot), 2), "    2");
  // The 100 trailing bytes are less than a whole record, so they get no row and do not raise the
  // count above 3.
  EXPECT_EQ(Number(Shot(shot), 4), "     ");
  // Listing such a file must not repair it: the odd length byte and the partial record stay as
  // they were.
  EXPECT_EQ(FileBytes("QUESTION.DAT"), bytes);
}

TEST_F(QuestionBrowserTest, AnEmptyFileGetsItsPlaceholderBeforeTheFirstQuestion) {
  PutFile("QUESTION.DAT", "");
  PutFile("PLAYERS.DAT", PlayerFileBytes({}));
  OpenExisting();
  // Enter on row 1 of the empty list creates question 1, which stays although its form is left
  // with Esc. The insert that follows therefore adds question 2, and the expected bank holds a
  // blank question before the typed one.
  Keys({kEnter, kEsc, kIns, "q", "X", kEnter, kEnd, kUp, kEnter, kEsc});
  QuestionBrowser();
  QuestionRec typed = EmptyQuestion();
  typed.QuestionLine1 = "X";
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes({EmptyQuestion(), typed}));
}

// The door counts answers while the sysop has the question open: a save
// writes the sysop's changes onto the record as it is then.
TEST_F(QuestionBrowserTest, SavingKeepsWhatTheDoorCountedMeanwhile) {
  OpenFiles(Samples(3));
  // A second handle on the same file plays the part of the door, which counts answers while the
  // editor has its own handle open.
  QuestionFile door;
  ASSERT_EQ(OpenQuestionFile(door), 0);

  // The record as it was when the form opened. SaveQuestionEdit() compares the edit with it to
  // find the fields the sysop changed, so it must be read before the door counts anything.
  QuestionRec original;
  ASSERT_EQ(ReadQuestion(Ed().questionFile, 2, original), 0);
  QuestionRec edited = original;
  edited.QuestionLine1 = "Edited";
  int16_t right = 0, wrong = 0;
  ASSERT_EQ(CountAnswer(door, 2, true, right, wrong), 0);
  ASSERT_EQ(SaveQuestionEdit(2, original, edited), 0);
  std::vector<QuestionRec> want = Samples(3);
  want[1].QuestionLine1 = "Edited";
  // Question 2 starts with 2 right answers. The door makes it 3 after the editor's read, and
  // saving the new text must not put the 2 back.
  want[1].TimesRight = static_cast<int16_t>(want[1].TimesRight + 1);
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(want));

  // Changing a counter the door also changed: the sysop's value wins.
  edited = original;
  edited.TimesRight = 99;
  ASSERT_EQ(CountAnswer(door, 2, false, right, wrong), 0);
  ASSERT_EQ(SaveQuestionEdit(2, original, edited), 0);
  // The edit is again based on the first read, so its text line counts as unchanged and "Edited"
  // stays on disk. The right counter becomes the sysop's 99, while the wrong counter keeps the
  // door's step from 4 to 5.
  want[1].TimesRight = 99;
  want[1].TimesWrong = static_cast<int16_t>(want[1].TimesWrong + 1);
  EXPECT_EQ(FileBytes("QUESTION.DAT"), BankBytes(want));

  // Nothing changed: nothing written, the door's count stays.
  ASSERT_EQ(CountAnswer(door, 2, true, right, wrong), 0);
  std::string counted = FileBytes("QUESTION.DAT");
  // With equal records there is no field to write. Writing the old copy whole would undo the count
  // the door has just made.
  ASSERT_EQ(SaveQuestionEdit(2, original, original), 0);
  EXPECT_EQ(FileBytes("QUESTION.DAT"), counted);
  CloseQuestionFile(door);
}

}  // namespace
}  // namespace editor_test
