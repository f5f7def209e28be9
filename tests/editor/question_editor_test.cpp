// The question form: hot keys, text and number entries, the limits, and
// leaving with or without saving.
#include "editor/question_editor.h"

#include "editor_fixture.h"

namespace editor_test {
namespace {

using QuestionEditorTest = EditorTest;

// Keys that leave the form through "Save and Exit" from wherever the bar is.
const std::vector<std::string> kSave = {kEnd, kUp, kEnter};

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

std::vector<std::string> Chars(const std::string& text) {
  std::vector<std::string> keys;
  for (char ch : text) keys.push_back(std::string(1, ch));
  return keys;
}

struct FormCase {
  const char* name;
  std::vector<std::string> keys;
  void (*change)(QuestionRec&);  // what the record must become; nullptr: unchanged
};

TEST_F(QuestionEditorTest, EntriesAndLimits) {
  const FormCase cases[] = {
      {"3 opens answer C at once", Join({{"3"}, Chars("Cee"), {kEnter}, kSave}),
       [](QuestionRec& q) { q.Answers[2] = "Cee"; }},
      {"after answer C the bar is on answer D", Join({{"3", kEnter, kEnter}, Chars("Dee"), {kEnter}, kSave}),
       [](QuestionRec& q) { q.Answers[3] = "Dee"; }},
      {"Q and q open line 1", Join({{"q"}, Chars("One"), {kEnter}, kSave}),
       [](QuestionRec& q) { q.QuestionLine1 = "One"; }},
      {"line 2 by moving there", Join({{kDown, kEnter}, Chars("Two"), {kEnter}, kSave}),
       [](QuestionRec& q) { q.QuestionLine2 = "Two"; }},
      {"Esc in a text entry leaves it as it was", Join({{"1"}, Chars("Gone"), {kEsc, kEsc}, kSave}), nullptr},
      {"? takes 4", Join({{"?", "4", kEnter}, kSave}), [](QuestionRec& q) { q.CorrectAnswer = 4; }},
      {"0, 5 and 257 are refused",
       Join({{"?", "0", kEnter, "5", kEnter, "2", "5", "7", kEnter, "2", kEnter}, kSave}),
       [](QuestionRec& q) { q.CorrectAnswer = 2; }},
      {"letters do nothing in a number", Join({{"?", "x", "3", kEnter}, kSave}),
       [](QuestionRec& q) { q.CorrectAnswer = 3; }},
      {"times right may be negative", Join({{kUp, kUp, kUp, kUp, kEnter, "-", "4", "0", kEnter}, kSave}),
       [](QuestionRec& q) { q.TimesRight = -40; }},
      {"times wrong past 16 bits is refused",
       Join({{kUp, kUp, kUp, kEnter, "4", "0", "0", "0", "0", kEnter, "9", kEnter}, kSave}),
       [](QuestionRec& q) { q.TimesWrong = 9; }},
      {"after times right the bar is on times wrong",
       Join({{kUp, kUp, kUp, kUp, kEnter, "1", kEnter, kEnter, "2", kEnter}, kSave}),
       [](QuestionRec& q) {
         q.TimesRight = 1;
         q.TimesWrong = 2;
       }},
      {"after times wrong the bar stays",
       Join({{kUp, kUp, kUp, kEnter, "1", kEnter, kEnter, "2", kEnter}, kSave}),
       [](QuestionRec& q) { q.TimesWrong = 2; }},
      // Esc leaves without saving; with changes it asks first.
      {"Esc in the form brings back every field",
       Join({{"q"}, Chars("Gone"), {kEnter, "?", "4", kEnter, kEsc, "n"}}), nullptr},
      {"Esc, and Esc on the question: not saved", Join({{"q"}, Chars("Gone"), {kEnter, kEsc, kEsc}}),
       nullptr},
      {"Esc, and Enter on No: not saved", Join({{"q"}, Chars("Gone"), {kEnter, kEsc, kEnter}}), nullptr},
      {"Esc, and Yes: every change saved",
       Join({{"q"}, Chars("Kept"), {kEnter, "?", "4", kEnter, kEsc, "y"}}),
       [](QuestionRec& q) {
         q.QuestionLine1 = "Kept";
         q.CorrectAnswer = 4;
       }},
      // The fields take the whole 75 characters a line keeps, Delete included.
      {"a line of 75 characters", Join({{"q"}, Chars(std::string(75, 'x') + "yz"), {kEnter}, kSave}),
       [](QuestionRec& q) { q.QuestionLine1 = std::string(75, 'x'); }},
      {"Delete, Home and End in a line", Join({{"1", kHome, kDel, kDel, kEnd}, Chars("!"), {kEnter}, kSave}),
       [](QuestionRec& q) { q.Answers[0] = q.Answers[0].substr(2) + "!"; }},
      {"Exit without Save", Join({{"q"}, Chars("Gone"), {kEnter, kEnd, kEnter}}), nullptr},
      {"ALT+N has the code of 1 but is no hot key", Join({{kit_test::Ext(49)}, kSave}), nullptr},
  };
  for (const FormCase& c : cases) {
    QuestionRec q = SampleQuestion(6);
    q.RecordNo = 6;
    q.Reserved[3] = 9;  // neither shown nor changed
    QuestionRec want = q;
    if (c.change) c.change(want);
    Keys(c.keys);
    QuestionEditor(q);
    EXPECT_EQ(q, want) << c.name;
    platform::ClearScriptedKeys();
  }
}

TEST_F(QuestionEditorTest, WideCountersAreOfferedWhole) {
  QuestionRec q = SampleQuestion(1);
  q.TimesRight = -32768;
  Keys(Join({{kUp, kUp, kUp, kUp, kEnter, kEnter}, kSave}));
  QuestionEditor(q);
  EXPECT_EQ(q.TimesRight, -32768);
}

// After each entry the form shows what Save will write: a shorter text
// leaves nothing of the longer one behind it, and a prompt left with Esc
// keeps the value it opened with.
TEST_F(QuestionEditorTest, TheFormShowsWhatSaveWrites) {
  QuestionRec q = SampleQuestion(2);  // answer A "Answer A2"
  Keys(Join({{"1"}, Chars("Ro"), {kEnter}}));
  size_t shorter = ShotNow();
  Keys(Join({{"1"}, Chars("Gone"), {kEsc, kEsc}}));
  size_t kept = ShotNow();
  Keys(kSave);
  QuestionEditor(q);
  EXPECT_EQ(TextAt(Shot(shorter), 3, 7, 12), "1 Ro        ");
  EXPECT_EQ(TextAt(Shot(kept), 3, 7, 12), "1 Ro        ");
  EXPECT_EQ(q.Answers[0], "Ro");
}

TEST_F(QuestionEditorTest, TheForm) {
  Pattern();
  platform::ScreenState before = platform::Screen();
  QuestionRec q = SampleQuestion(2);
  size_t form = ShotNow();
  Keys({"3"});
  size_t editing = ShotNow();
  Keys({kEnter});
  size_t next = ShotNow();
  Keys({kEsc});
  QuestionEditor(q);

  const platform::ScreenState& s = Shot(form);
  EXPECT_EQ(TextAt(s, 1, 4, 19), "\xC9\xCD[ Edit Question ]");
  EXPECT_EQ(TextAt(s, 80, 4, 1), "\xBB");
  EXPECT_EQ(TextAt(s, 3, 5, 21), "Q Question number 2  ");
  EXPECT_EQ(AttrAt(s, 3, 5), 0x70);  // the bar: the label's first character only
  EXPECT_EQ(AttrAt(s, 4, 5), 0x07);
  EXPECT_EQ(AttrAt(s, 5, 5), 0x02);
  EXPECT_EQ(TextAt(s, 3, 6, 17), "Q line two of 2  ");
  EXPECT_EQ(TextAt(s, 3, 7, 13), "1 Answer A2  ");
  EXPECT_EQ(TextAt(s, 3, 11, 4), "? 3 ");
  EXPECT_EQ(TextAt(s, 3, 12, 38), "Number of Times Answered Correctly: 2 ");
  EXPECT_EQ(TextAt(s, 3, 13, 38), "Number of Times Answered Wrong    : 4 ");
  EXPECT_EQ(TextAt(s, 3, 14, 13), "Save and Exit");
  EXPECT_EQ(TextAt(s, 3, 15, 17), "Exit without Save");
  EXPECT_EQ(TextAt(s, 1, 16, 80), "\xC8" + std::string(78, '\xCD') + "\xBC");
  EXPECT_EQ(AttrAt(s, 2, 17), 0x08);
  EXPECT_EQ(TextAt(s, 1, 25, 25), " Edit Question (Line 1)  ");

  // "3": answer C is open for editing at once.
  EXPECT_EQ(TextAt(Shot(editing), 5, 9, 10), "Answer C\xB0\xB0");
  // The hot key opens the entry before its help line is shown.
  EXPECT_EQ(TextAt(Shot(editing), 1, 25, 25), " Edit Question (Line 1)  ");
  EXPECT_EQ(TextAt(Shot(next), 1, 25, 18), " Edit Answer (D)  ");
  EXPECT_EQ(AttrAt(Shot(next), 3, 10), 0x70);
  EXPECT_TRUE(SameCells(before, platform::Screen(), 2, 24));
}

}  // namespace
}  // namespace editor_test
