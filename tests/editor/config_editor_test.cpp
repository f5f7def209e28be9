// The configuration form: FROTHWIT.CFG as read, edited and written back
// byte for byte, and the form on the screen.
#include "editor/config_editor.h"

#include <random>

#include "editor_fixture.h"

namespace editor_test {
namespace {

using ConfigEditorTest = EditorTest;

const std::string kDefaults =
    "Your BBS Name\r\nYour Name\r\nC:\\BBS\\BULLET10.ASC\r\nC:\\BBS\\BULLET10.ANS\r\nY\r\n0\r\nY\r\n0\r\n";
// Differs from the defaults in every line but the fifth, so a save that lost the file's own values
// would show up as a byte difference.
const std::string kSample = "Froth BBS\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nY\r\n30\r\nN\r\n7\r\n";
// 50 characters: wider than the 35 columns of a field, but within the 80 that an entry keeps.
const std::string kLong(50, 'L');
// Compared as a whole string, both for "put no file there" and for "expect none afterwards"; no
// case may use it as real file contents.
const std::string kNoFile = "(none)";

// One whole visit to the form: the bytes on disk before it, the keys pressed and the exact bytes
// expected after it.
struct FileCase {
  const char* name;
  std::string before;  // kNoFile: none
  std::vector<std::string> keys;
  std::string after;
};

// The key script takes one string per key, so typed text has to be split up before it can stand
// beside keys such as kEnter.
std::vector<std::string> Chars(const std::string& text) {
  std::vector<std::string> keys;
  for (char ch : text) keys.push_back(std::string(1, ch));
  return keys;
}

// Takes the left side by value, so shared pieces such as kToTime can be extended without being
// changed. The left operand must already be a vector: a bare brace list cannot stand beside an
// operator, which is why the table spells the type out.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Five steps down from entry 1 to entry 6, the minutes. It counts on the form opening on entry 1.
const std::vector<std::string> kToTime = {kDown, kDown, kDown, kDown, kDown};

// "Return to Main Menu": the form's settings are written.
const std::vector<std::string> kSave = {kEnd, kEnter};
// Two lengths around the limits: 49 characters have to scroll in the field, and 9 + 63 + 8 = 80
// fill an entry exactly, so that the "XYZ" typed after them must be dropped.
const std::string kPath49 = "/srv/bbs/text/bulletins/archive/2024/rankings.ans";
const std::string kPath80 = "/srv/bbs/" + std::string(63, 'p') + "/top.asc";

// kSample with only its third line exchanged, so a case built on it also shows that the
// neighbouring lines stay as they were.
std::string WithLine3(const std::string& line) {
  return "Froth BBS\r\nJo Sysop\r\n" + line + "\r\nA.ANS\r\nY\r\n30\r\nN\r\n7\r\n";
}

TEST_F(ConfigEditorTest, FileAfterTheForm) {
  const std::vector<std::string> toAscii = {kDown, kDown, kEnter};
  const FileCase cases[] = {
      {"first visit writes the defaults", kNoFile, kSave, kDefaults},
      {"unchanged file comes back in the editor's own form",
       "Froth BBS\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nno\r\n30\r\nyes\r\n 0042\r\n", kSave,
       "Froth BBS\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nN\r\n30\r\nY\r\n42\r\n"},
      {"other first letters: fossil true, reset false", "a\r\nb\r\nc\r\nd\r\nx\r\n0\r\nn\r\n-3\r\n", kSave,
       "a\r\nb\r\nc\r\nd\r\nY\r\n0\r\nN\r\n-3\r\n"},
      {"empty lines 5 and 7", "a\r\nb\r\nc\r\nd\r\n\r\n0\r\n\r\n0\r\n", kSave,
       "a\r\nb\r\nc\r\nd\r\nY\r\n0\r\nN\r\n0\r\n"},
      {"Linux line ends", "a\nb\nc\nd\nN\n5\nY\n9\n", kSave, "a\r\nb\r\nc\r\nd\r\nN\r\n5\r\nY\r\n9\r\n"},
      {"a new BBS name", kSample,
       std::vector<std::string>{kEnter} + Chars("New Name") + std::vector<std::string>{kEnter} + kSave,
       "New Name\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nY\r\n30\r\nN\r\n7\r\n"},
      {"Esc in a text entry leaves it as it was", kSample,
       std::vector<std::string>{kDown, kEnter, "X", kEsc, kEsc} + kSave, kSample},
      {"both flags flipped", kSample,
       std::vector<std::string>{kDown, kDown, kDown, kDown, kEnter, kDown, kDown, kEnter} + kSave,
       "Froth BBS\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nN\r\n30\r\nY\r\n7\r\n"},
      {"-5 minutes is asked again, the old value kept", kSample,
       kToTime + std::vector<std::string>{kEnter, "-", "5", kEnter, kEnter} + kSave, kSample},
      {"999 minutes is taken", kSample,
       kToTime + std::vector<std::string>{kEnter, "9", "9", "9", kEnter} + kSave,
       "Froth BBS\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nY\r\n999\r\nN\r\n7\r\n"},
      {"minutes asked again until a number", kSample,
       kToTime + std::vector<std::string>{kEnter, "a", "b", kEnter, "$", "1", "F", kEnter} + kSave,
       "Froth BBS\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nY\r\n31\r\nN\r\n7\r\n"},
      {"minutes not a number read as 0, reserved too", "a\r\nb\r\nc\r\nd\r\nY\r\nlots\r\nY\r\nsome\r\n",
       kSave, "a\r\nb\r\nc\r\nd\r\nY\r\n0\r\nY\r\n0\r\n"},
      {"minutes out of 16 bits read as 0", "a\r\nb\r\nc\r\nd\r\nY\r\n40000\r\nY\r\n2147483647\r\n", kSave,
       "a\r\nb\r\nc\r\nd\r\nY\r\n0\r\nY\r\n2147483647\r\n"},
      {"a wide minutes value is offered whole", "a\r\nb\r\nc\r\nd\r\nY\r\n-1234\r\nY\r\n0\r\n",
       kToTime + std::vector<std::string>{kEnter, kEnter} + kSave,
       "a\r\nb\r\nc\r\nd\r\nY\r\n-1234\r\nY\r\n0\r\n"},
      {"missing lines", "only\r\n", kSave, "only\r\n\r\n\r\n\r\nY\r\n0\r\nN\r\n0\r\n"},
      {"a long name not edited stays whole", kLong + "\r\nb\r\nc\r\nd\r\nY\r\n0\r\nY\r\n0\r\n",
       std::vector<std::string>{kEnter, kEnter} + kSave, kLong + "\r\nb\r\nc\r\nd\r\nY\r\n0\r\nY\r\n0\r\n"},
      {"a long name edited is the new text", kLong + "\r\nb\r\nc\r\nd\r\nY\r\n0\r\nY\r\n0\r\n",
       std::vector<std::string>{kEnter, "X", kEnter} + kSave, "X\r\nb\r\nc\r\nd\r\nY\r\n0\r\nY\r\n0\r\n"},
      {"a long name edited at its end keeps all of it", kLong + "\r\nb\r\nc\r\nd\r\nY\r\n0\r\nY\r\n0\r\n",
       std::vector<std::string>{kEnter, kEnd, "X", kEnter} + kSave,
       kLong + "X\r\nb\r\nc\r\nd\r\nY\r\n0\r\nY\r\n0\r\n"},
      // The fields scroll in their 35 columns up to the 80 characters kept.
      {"a 49-character path typed is saved whole", kSample,
       toAscii + Chars(kPath49) + std::vector<std::string>{kEnter} + kSave, WithLine3(kPath49)},
      {"keys past 80 characters change nothing", kSample,
       toAscii + Chars(kPath80 + "XYZ") + std::vector<std::string>{kEnter} + kSave, WithLine3(kPath80)},
      {"Delete, Home and End", kSample,
       toAscii + Chars("abcdef") +
           std::vector<std::string>{kHome, kDel, kEnd, "g", kHome, kRight, kDel, kEnter} + kSave,
       WithLine3("bdefg")},
      // Esc leaves without writing; with changes it asks first.
      {"Esc without changes writes nothing",
       "Froth BBS\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nno\r\n30\r\nN\r\n7\r\n",
       {kEsc},
       "Froth BBS\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nno\r\n30\r\nN\r\n7\r\n"},
      {"Esc after a change, No: the file as it was", kSample,
       std::vector<std::string>{kEnter, "X", kEnter, kEsc, "N"}, kSample},
      {"Esc after a change, Esc again: the file as it was", kSample,
       std::vector<std::string>{kEnter, "X", kEnter, kEsc, kEsc}, kSample},
      {"Esc after a change, Yes: written", kSample, std::vector<std::string>{kEnter, "X", kEnter, kEsc, "Y"},
       "X\r\nJo Sysop\r\nA.ASC\r\nA.ANS\r\nY\r\n30\r\nN\r\n7\r\n"},
      {"first visit, Esc and No: no file", kNoFile, {kEsc, "N"}, kNoFile},
      {"first visit, Esc and Yes: the defaults", kNoFile, {kEsc, "y"}, kDefaults},
  };
  for (const FileCase& c : cases) {
    // The file the previous case saved must go, or a first-visit case would find one.
    fs::remove("FROTHWIT.CFG");
    if (c.before != kNoFile) PutFile("FROTHWIT.CFG", c.before);
    // The form reopens on the entry it was left on, and kSave leaves it on the last one; the
    // scripts count their steps from entry 1.
    Ed().configItem = 1;
    Keys(c.keys);
    ConfigEditor();
    // A missing file is checked for by itself, so that it cannot pass for an empty one.
    if (c.after == kNoFile)
      EXPECT_FALSE(fs::exists("FROTHWIT.CFG")) << c.name;
    else
      EXPECT_EQ(FileBytes("FROTHWIT.CFG"), c.after) << c.name;
    // Keys left over when a form closes early must not drive the next case.
    platform::ClearScriptedKeys();
  }
}

TEST_F(ConfigEditorTest, TheForm) {
  Pattern();
  // Kept to compare with the screen after the form closes. The comparison covers rows 2 to 24 and
  // so leaves out the help line on row 25.
  platform::ScreenState before = platform::Screen();
  // A shot is queued among the keys and taken when the script reaches it; the number returned
  // finds the picture once ConfigEditor has run.
  size_t first = ShotNow();
  Keys({kDown, kDown, kDown, kDown, kEnter});  // fossil to FALSE
  size_t fossilFalse = ShotNow();
  Keys({kEnter});  // and back to TRUE
  size_t fossilTrue = ShotNow();
  Keys({kDown, kDown, kDown});  // on "Return to Main Menu"
  size_t last = ShotNow();
  Keys({kEsc});
  ConfigEditor();

  const platform::ScreenState& s = Shot(first);
  // Columns and rows count from 1. The bytes are code page 437 line characters: the frame's
  // corners stand at columns 10 and 71, rows 4 and 13.
  EXPECT_EQ(TextAt(s, 10, 4, 25), "\xC9\xCD[ Edit Configuration ]\xCD");
  EXPECT_EQ(AttrAt(s, 13, 4), 0x02);
  EXPECT_EQ(TextAt(s, 12, 5, 37), "BBS Name              : Your BBS Name");
  EXPECT_EQ(AttrAt(s, 33, 5), 0x70);  // the bar covers the label (columns 11-33)...
  EXPECT_EQ(AttrAt(s, 34, 5), 0x07);
  EXPECT_EQ(AttrAt(s, 36, 5), 0x02);  // ...not the value
  EXPECT_EQ(TextAt(s, 12, 7, 43), "ASCII High Scores FIle: C:\\BBS\\BULLET10.ASC");
  EXPECT_EQ(TextAt(s, 12, 9, 29), "Init/Deinit Fossil    : TRUE ");
  EXPECT_EQ(TextAt(s, 12, 10, 25), "Time Allowed in Door  : 0");
  EXPECT_EQ(TextAt(s, 12, 11, 28), "Reset Game Monthly?   : TRUE");
  EXPECT_EQ(TextAt(s, 12, 12, 19), "Return to Main Menu");
  EXPECT_EQ(TextAt(s, 10, 13, 1), "\xC8");
  EXPECT_EQ(TextAt(s, 71, 13, 1), "\xBC");
  // One column right of the frame: the box's shadow, dark grey on black.
  EXPECT_EQ(AttrAt(s, 72, 5), 0x08);
  EXPECT_EQ(TextAt(s, 1, 25, 40), " The name of your BBS (Case Sensitive)  ");

  // Values start at column 36. Reading six cells shows that going back to TRUE also blanks the
  // last letter of FALSE, in column 40.
  EXPECT_EQ(TextAt(Shot(fossilFalse), 36, 9, 6), "FALSE ");
  EXPECT_EQ(TextAt(Shot(fossilFalse), 1, 25, 29), " Force Frothwit to Initialize");
  EXPECT_EQ(TextAt(Shot(fossilTrue), 36, 9, 6), "TRUE  ");
  // Entry 8 has no help text: the line keeps entry 7's.
  EXPECT_EQ(TextAt(Shot(last), 1, 25, 42), " Should Frothwit reset itsself eveymonth? ");
  // The bar keeps its full 23 columns here, though the text ends at column 30.
  for (int col = 11; col <= 33; ++col) EXPECT_EQ(AttrAt(Shot(last), col, 12), 0x70) << col;

  // Gone without a trace, and the form reopens on the entry it was left on.
  EXPECT_TRUE(SameCells(before, platform::Screen(), 2, 24));
  // Four and three steps down from entry 1 end on entry 8.
  EXPECT_EQ(Ed().configItem, 8);
}

// A directory under the file's name makes the read fail whatever rights the tests run with; a
// permission bit would not stop root.
TEST_F(ConfigEditorTest, AFileThatCannotBeReadGetsNoFormAndNoSave) {
  fs::create_directory("FROTHWIT.CFG");
  // Queued ahead of any key, so it shows the error box while it still waits for the Enter that
  // closes it.
  size_t box = ShotNow();
  Keys({kEnter});
  ConfigEditor();
  std::string heading = TextAt(Shot(box), 4, 11, 74);
  EXPECT_NE(heading.find("Error #"), std::string::npos) << heading;
  EXPECT_NE(heading.find(" in opening FROTHWIT.CFG"), std::string::npos) << heading;
  EXPECT_NE(TextAt(Shot(box), 4, 12, 74).find("File unopenable."), std::string::npos);
  // Still a directory, so no save has put a file in its place.
  EXPECT_TRUE(fs::is_directory("FROTHWIT.CFG"));
}

TEST_F(ConfigEditorTest, BinaryNoiseOpensTheFormAndSavesEightLines) {
  // The fixed seed repeats the same noise in every run; the generator lives outside the loop, so
  // each round gets different bytes.
  std::mt19937 random(5);
  for (int round = 0; round < 5; ++round) {
    std::string noise(3000, '\0');
    for (char& ch : noise) ch = static_cast<char>(random() & 0xFF);
    PutFile("FROTHWIT.CFG", noise);
    Keys({kEnter, kEnter, kDown, kDown, kDown, kDown, kDown, kEnter, kEnter, kEnd, kEnter});
    ConfigEditor();
    std::string after = FileBytes("FROTHWIT.CFG");
    size_t lines = 0;
    // Steps past both bytes of each pair, so every line end counts once.
    for (size_t at = after.find("\r\n"); at != std::string::npos; at = after.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 8u) << round;
    // Together with the count this rules out an unfinished ninth line after the eighth line end.
    EXPECT_EQ(after.substr(after.size() - 2), "\r\n");
    platform::ClearScriptedKeys();
  }
}

}  // namespace
}  // namespace editor_test
