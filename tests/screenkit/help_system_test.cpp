/*
 * Runs the help menu and its file viewer with scripted keys, taking pictures at known times and
 * checking them after the call returns, and tests reading and building help files directly. A help
 * file is a row of 71-byte records, one length byte and 70 of text, with record 0 never shown.
 * HelpSystem looks for its files in the current directory, so the Help fixture makes a scratch
 * directory current during each test. Hand-made files keep the viewer tests independent of
 * BuildHelpFile.
 */
#include "screenkit/help_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit_fixture.h"
#include "screenkit/help_file.h"
#include "screenkit/key_reader.h"
#include "screenkit/text_helpers.h"

namespace {

using namespace kit_test;
namespace fs = std::filesystem;

constexpr int kBarCol = 75;

// A help file by hand: record 0 junk (never shown), then "Line n" records.
std::string HandMadeHelp(int records) {
  std::string bytes(71, 'X');
  for (int n = 1; n < records; ++n) {
    std::string text = "Line " + std::to_string(n);
    std::string record(71, '#');  // padding is ignored
    record[0] = static_cast<char>(text.size());
    text.copy(record.data() + 1, text.size());
    bytes += record;
  }
  return bytes;
}

class Help : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("fw_help_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an interrupted run could bring old help files along.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Steps out first, since the directory about to be removed is the current one.
    fs::current_path(home_);
    fs::remove_all(dir_);
    KitTest::TearDown();
  }
  static void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // The viewer's lines 3-22 as the record numbers they show (0 = blank).
  static std::vector<int> Shown(const platform::ScreenState& screen) {
    std::vector<int> shown;
    // The number is read back from the text, then all 70 columns are compared with that line
    // padded with blanks, so stray characters after it fail too.
    for (int line = 3; line <= 22; ++line) {
      std::string text = TextAt(screen, 5, line, 70);
      shown.push_back(text.rfind("Line ", 0) == 0 ? std::stoi(text.substr(5)) : 0);
      EXPECT_EQ(text, PadRight(shown.back() ? "Line " + std::to_string(shown.back()) : "", 70)) << line;
    }
    return shown;
  }
  // Pads with 0 up to the 20 lines of the viewer: Range(1, 4) is 1 to 4 and sixteen zeros, as a
  // short file leaves those lines blank.
  static std::vector<int> Range(int from, int to) {
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n) numbers.push_back(n);
    while (numbers.size() < 20) numbers.push_back(0);
    return numbers;
  }
  static int MarkLine(const platform::ScreenState& screen) {
    int mark = 0;
    for (int line = 4; line <= 21; ++line) {
      uint8_t ch = screen.cells[line - 1][kBarCol - 1].ch;
      if (ch == 0x08) mark = line;
      EXPECT_TRUE(ch == 0x08 || ch == 0xB0) << line;
    }
    EXPECT_EQ(screen.cells[2][kBarCol - 1].ch, 0x1E);
    EXPECT_EQ(screen.cells[21][kBarCol - 1].ch, 0x1F);
    EXPECT_EQ(AttrAt(screen, kBarCol, 10), 0x1F);
    return mark;
  }

  fs::path home_, dir_;
};

TEST_F(Help, ViewerOn31Records) {
  WriteFile("TEST.HLP", HandMadeHelp(31));  // found whatever the case on disk
  Pattern();
  platform::ScreenState before = platform::Screen();
  struct Step {
    std::string key;
    std::vector<int> shown;
    // With 0 the position of the mark is not compared.
    int markLine;
  };
  // With 30 lines in a window of 20 the last possible top line is 11, so ten steps down from 1
  // reach the end.
  std::vector<Step> steps = {{"\r", Range(1, 20), 15}};  // Enter on "Current Area"
  for (int i = 1; i <= 10; ++i) steps.push_back({i == 3 ? "\r" : kDown, Range(1 + i, 20 + i), 0});
  steps.back().markLine = 21;
  steps.push_back({kDown, Range(11, 30), 21});  // an eleventh Down does nothing
  steps.push_back({kHome, Range(1, 20), 15});
  steps.push_back({kEnd, Range(11, 30), 21});
  steps.push_back({kUp, Range(10, 29), 0});
  steps.push_back({kShiftTab, Range(9, 28), 0});
  // The key value alone counts, and H and P are 72 and 80, the scan codes of Up and Down.
  steps.push_back({"H", Range(8, 27), 0});
  steps.push_back({"P", Range(9, 28), 0});
  steps.push_back({"\t", Range(10, 29), 0});
  // Paging is held at both ends: a page up from 10 stops at 1, and a page down from 1 stops at 11
  // instead of 21.
  steps.push_back({kPgUp, Range(1, 20), 15});
  steps.push_back({kPgDn, Range(11, 30), 21});
  steps.push_back({kF1, Range(11, 30), 21});  // no help inside the viewer
  steps.push_back({"x", Range(11, 30), 21});
  std::vector<size_t> shots;
  for (const Step& step : steps) shots.push_back(SnapshotAt(TypeAfter(kKeyGapMs, step.key)));
  Type({"\x1b"});

  HelpSystem("test");

  for (size_t i = 0; i < steps.size(); ++i) {
    const platform::ScreenState& screen = Shot(shots[i]);
    EXPECT_EQ(Shown(screen), steps[i].shown) << "step " << i;
    int mark = MarkLine(screen);
    if (steps[i].markLine) {
      EXPECT_EQ(mark, steps[i].markLine) << "step " << i;
    }
  }
  const platform::ScreenState& first = Shot(shots[0]);
  EXPECT_EQ(TextAt(first, 5, 23, 71),
            " \x18\x19 = Up/Dn  PgUp/Pg = Up/Dn  [HOME]/[END] = Top/End of File  [ESC]/Q  ");
  EXPECT_EQ(AttrAt(first, 5, 23), 0x1F);
  EXPECT_EQ(AttrAt(first, 5, 3), 0x07);
  EXPECT_TRUE(ScreenIs(before));
}

TEST_F(Help, ViewerOn5RecordsNeverScrolls) {
  WriteFile("Short.hlp", HandMadeHelp(5));
  std::vector<size_t> shots;
  shots.push_back(SnapshotAt(TypeAfter(kKeyGapMs, "\r")));
  for (const std::string& key : {kDown, kUp, kPgDn, kEnd, kHome})
    shots.push_back(SnapshotAt(TypeAfter(kKeyGapMs, key)));
  Type({"q"});
  HelpSystem("SHORT");
  for (size_t shot : shots) {
    EXPECT_EQ(Shown(Shot(shot)), Range(1, 4));
    EXPECT_EQ(MarkLine(Shot(shot)), 21);  // the whole file is in view
  }
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(Help, MenuLayoutAndEscOpensNothing) {
  Pattern();
  GotoXY(33, 17);
  SetCursorShape(6, 8);
  platform::ScreenState before = platform::Screen();
  size_t menu = SnapshotAfter(0);
  Type({kDown, "\x1b"});
  // Type places its keys one gap apart, so this is the moment Down arrives and the bar moves to
  // the second entry.
  size_t second = SnapshotAt(startMs_ + kKeyGapMs);
  HelpSystem("");
  const platform::ScreenState& screen = Shot(menu);
  EXPECT_EQ(TextAt(screen, 4, 2, 17), "\xC9\xCD[ Help System ]");
  EXPECT_EQ(AttrAt(screen, 7, 2), 0x02);
  EXPECT_EQ(AttrAt(screen, 6, 2), 0x07);
  EXPECT_EQ(TextAt(screen, 19, 5, 14), "\xC9[ Help on: ]\xCD");
  EXPECT_EQ(TextAt(screen, 21, 6, 12), "Current Area");
  EXPECT_EQ(TextAt(screen, 21, 7, 13), "Input Prompts");
  EXPECT_EQ(TextAt(screen, 21, 8, 9), "EXIT HELP");
  EXPECT_EQ(AttrAt(screen, 20, 6), 0x70);  // the bar, 15 wide from column 20
  EXPECT_EQ(AttrAt(screen, 34, 6), 0x70);
  EXPECT_EQ(TextAt(screen, 1, 25, 80),
            PadRight(" Read the help screen for the menu you are currently at", 80));
  EXPECT_EQ(TextAt(Shot(second), 1, 25, 80),
            PadRight(" Read the general help screen for all input prompt types", 80));
  EXPECT_EQ(AttrAt(screen, 1, 25), 0x07);
  EXPECT_EQ(AttrAt(screen, 77, 3), kShadowAttr);
  EXPECT_TRUE(ScreenIs(before, 2));  // line 25 and the cursor shape included
}

TEST_F(Help, MissingFileMessageForThreeToFourSeconds) {
  struct Case {
    std::string topic;
    std::string key;
    std::string name;
  } cases[] = {{"qEDIT", "\r", "Qedit.hlp"}, {"", "\r", ".hlp"}, {"Main", "I", "0.hlp"}};
  for (const Case& c : cases) {
    // Calls the base fixture only: the full SetUp would store the scratch directory as home_, and
    // TearDown would then remove the directory it had just returned to.
    KitTest::SetUp();
    Pattern();
    platform::ScreenState before = platform::Screen();
    int64_t enter = TypeAfter(kKeyGapMs, c.key);
    size_t shot = SnapshotAt(enter);
    HelpSystem(c.topic);
    // No key ends the message, so the time from the opening key to the return is how long it
    // stood.
    int64_t shown = platform::ClockMillis() - enter;
    EXPECT_GE(shown, 3000);
    EXPECT_LE(shown, 4000 + 150);
    EXPECT_EQ(TextAt(Shot(shot), 11, 4, 52), "Sorry, help file was not found in current directory!");
    std::string second = "No help is available without the file " + c.name + ".";
    EXPECT_EQ(TextAt(Shot(shot), 11, 6, second.size()), second);
    EXPECT_TRUE(ScreenIs(before, 2));
  }
}

TEST_F(Help, HotKeysCompareTheKeyValueOnly) {
  struct Case {
    std::vector<std::string> keys;  // in the menu, then in the viewer
    int lastShown;                  // highest record shown, 0 when help closes at once
  } cases[] = {
      {{"I"}, 2},
      {{"C"}, 7},
      {{Ext(67)}, 7},                  // F9 has the code of C
      {{kPgUp}, 2},                    // PgUp has the code of I
      {{"c", "i", "e", "q", "Q"}, 0},  // lower case is no hot key; Q leaves
      {{kPgDn}, 0},                    // PgDn has the code of Q
      {{"E"}, 0},
      {{kDown, kDown, "\r"}, 0},  // EXIT HELP
  };
  for (const Case& c : cases) {
    KitTest::SetUp();
    // This file shows 2 lines and the topic's 7, so the highest number tells which one was opened.
    WriteFile("0.HLP", HandMadeHelp(3));
    WriteFile("Topic.hlp", HandMadeHelp(8));
    size_t shot = 0;
    for (const std::string& key : c.keys) shot = SnapshotAt(TypeAfter(kKeyGapMs, key));
    Type({"\x1b"});
    HelpSystem("topic");
    if (c.lastShown) {  // the viewer showed the file
      std::vector<int> shown = Shown(Shot(shot));
      EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), c.lastShown) << c.keys.size();
    }
    EXPECT_EQ(WindowDepth(), 0);
    // next_ is the time of the Esc queued last. The viewer stays open until then; where help
    // closed by itself, the call returned one gap earlier, at the case's last key.
    EXPECT_EQ(platform::ClockMillis(), c.lastShown ? next_ : next_ - kKeyGapMs);
    // An Esc that was not needed would otherwise stay queued for the next case.
    platform::ClearScriptedKeys();
  }
}

TEST_F(Help, F1NestsUpToTheStackAndUnwindsExactly) {
  Pattern();
  GotoXY(12, 12);
  platform::ScreenState before = platform::Screen();
  int64_t at = 0;
  // Six menus can be open at once, so six Esc close them all. GetKey deals with F1 itself and
  // returns only when z comes.
  for (int i = 0; i < 8; ++i) at = TypeAfter(kKeyGapMs, kF1);  // the 7th and 8th find no free entry
  size_t deepest = SnapshotAt(at);
  for (int i = 0; i < 6; ++i) Type({"\x1b"});
  Type({"z"});
  uint8_t key = 0;
  GetKey(key);
  EXPECT_EQ(key, 'z');
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(TextAt(Shot(deepest), 21, 6, 12), "Current Area");
  EXPECT_TRUE(ScreenIs(before, 2));
}

using HelpScrollBar = FreshKitTest;

TEST_F(HelpScrollBar, MarkPosition) {
  // The expected lines fit 4 + position * 17 / total, held to the track from 4 to 21: 20 of 30
  // gives 15 and 29 of 30 gives 20. With a total of 0 the mark goes to the end.
  struct Case {
    int32_t position, total;
    int markLine;
  } cases[] = {{20, 30, 15}, {30, 30, 21}, {0, 30, 4}, {29, 30, 20}, {20, 4, 21}, {20, 0, 21}, {-5, 30, 4}};
  for (const Case& c : cases) {
    platform::ResetScreen();
    DrawScrollBar(kBarCol, 3, 19, c.position, c.total);
    for (int line = 3; line <= 22; ++line) {
      uint8_t ch = platform::GetCell(kBarCol - 1, line - 1).ch;
      uint8_t expected = line == 3 ? 0x1E : line == 22 ? 0x1F : line == c.markLine ? 0x08 : 0xB0;
      EXPECT_EQ(ch, expected) << c.position << "/" << c.total << " line " << line;
    }
  }
}

TEST(HelpFiles, NamesAndRecords) {
  EXPECT_EQ(HelpFileName(""), ".hlp");
  EXPECT_EQ(HelpFileName("QEdit"), "Qedit.hlp");
  EXPECT_EQ(HelpFileName("main"), "Main.hlp");
  EXPECT_EQ(HelpFileName("PEdit"), "Pedit.hlp");

  fs::path path = fs::temp_directory_path() / "fw_help_records.hlp";
  std::string bytes = HandMadeHelp(3);
  // Byte 142 is the length byte of record 2, so that line comes back with its padding, 70
  // characters in all.
  bytes[71 * 2] = static_cast<char>(200);  // a length above 70 shows 70
  bytes += "partial";                      // a trailing partial record is ignored
  std::ofstream(path, std::ios::binary) << bytes;
  HelpFileRec file;
  ASSERT_TRUE(OpenHelpFile(path.string(), file));
  // Record 0 is counted although it is not shown, so the last line is number 2, and asking for 3
  // gives an empty string.
  EXPECT_EQ(file.records, 3);
  EXPECT_EQ(ReadHelpLine(file, 1), "Line 1");
  EXPECT_EQ(ReadHelpLine(file, 2).size(), 70u);
  EXPECT_EQ(ReadHelpLine(file, 3), "");
  fs::remove(path);
  HelpFileRec none;
  EXPECT_FALSE(OpenHelpFile("no-such-help-file.hlp", none));
}

TEST(HelpFiles, BuildFromText) {
  std::string out, error;
  ASSERT_TRUE(BuildHelpFile("One\r\nTwo\tx\n\n", out, error)) << error;
  // Three lines and the zeroed record 0; the newline at the end starts no further line.
  ASSERT_EQ(out.size(), 4u * 71);
  EXPECT_EQ(out.substr(0, 71), std::string(71, '\0'));
  EXPECT_EQ(out[71], 3);
  EXPECT_EQ(out.substr(72, 3), "One");
  // The tab is filled with blanks up to the next multiple of 8: Two, five blanks and x make 9.
  EXPECT_EQ(out[142], 9);
  EXPECT_EQ(out.substr(143, 9), "Two     x");
  EXPECT_EQ(out[213], 0);

  ASSERT_TRUE(BuildHelpFile("last line without end", out, error));
  // A last line without a newline counts too, next to record 0.
  EXPECT_EQ(out.size(), 2u * 71);
  // Exactly 70 columns still fit; one more is refused below, with lines numbered from 1.
  ASSERT_TRUE(BuildHelpFile(std::string(70, 'w'), out, error));

  EXPECT_FALSE(BuildHelpFile("fine\n" + std::string(71, 'w') + "\n", out, error));
  EXPECT_EQ(error, "line 2 is longer than 70 columns");
  EXPECT_FALSE(BuildHelpFile("bell\x07\n", out, error));
  EXPECT_EQ(error, "line 1 holds a control character");
}

}  // namespace
