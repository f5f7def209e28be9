// The utility's start-up, main menu and ending: the files it creates, its
// desktop, its fatal errors and the menu's keys.
#include "editor/editor_main_menu.h"

#include <sys/stat.h>

#include <cstring>

#include "editor_fixture.h"

namespace editor_test {
namespace {

using MainMenuTest = EditorTest;

TEST_F(MainMenuTest, EmptyDirectoryGetsBothFilesWithTheirPlaceholders) {
  TypeAfter(1500, "\x01");  // the clock line comes with the first second
  size_t menu = ShotNow();
  EXPECT_EQ(RunEditor(), 0);

  QuestionBytes q = EncodeQuestion(EmptyQuestion());
  PlayerBytes p = EncodePlayer(EmptyPlayer());
  EXPECT_EQ(FileBytes("QUESTION.DAT"), std::string(q.begin(), q.end()));
  EXPECT_EQ(FileBytes("PLAYERS.DAT"), std::string(p.begin(), p.end()));
  EXPECT_EQ(FileBytes("PLAYERS.DAT").substr(52, 11), std::string("\x0a  /  /    ", 11));

  const platform::ScreenState& s = Shot(menu);
  EXPECT_EQ(TextAt(s, 1, 1, 30), " Frothwit Editor Version 1.10 ");
  EXPECT_EQ(TextAt(s, 68, 1, 6), "Time: ");
  EXPECT_EQ(AttrAt(s, 1, 1), 0x70);
  EXPECT_EQ(TextAt(s, 1, 2, 3), "\xB0\xB0\xB0");
  EXPECT_EQ(AttrAt(s, 1, 2), 0x1F);
  EXPECT_EQ(TextAt(s, 10, 5, 21), "\xC9\xCD[ Edit ]\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(AttrAt(s, 12, 5), 0x07);
  EXPECT_EQ(AttrAt(s, 13, 5), 0x02);
  EXPECT_EQ(AttrAt(s, 19, 5), 0x07);
  EXPECT_EQ(TextAt(s, 10, 6, 21), "\xBA Q Question(s)     \xBA");
  EXPECT_EQ(TextAt(s, 12, 7, 11), "P Player(s)");
  EXPECT_EQ(TextAt(s, 12, 8, 15), "C Configuration");
  EXPECT_EQ(TextAt(s, 12, 9, 6), "E Exit");
  EXPECT_EQ(TextAt(s, 10, 10, 21), "\xC8" + std::string(19, '\xCD') + "\xBC");
  for (int col = 11; col <= 29; ++col) EXPECT_EQ(AttrAt(s, col, 6), 0x70) << col;
  EXPECT_EQ(AttrAt(s, 11, 7), 0x07);
  EXPECT_EQ(AttrAt(s, 31, 6), 0x08);  // the shadow
  EXPECT_EQ(TextAt(s, 1, 25, 80), PadRight(" Add/Delete/Change Questions in Question File", 80));
  EXPECT_EQ(AttrAt(s, 80, 25), 0x70);

  // The ending: the maker's banner on a cleared screen, the underline cursor.
  EXPECT_EQ(TextAt(1, 1, 14), std::string(12, ' ') + "\xC9\xCD");
  EXPECT_EQ(platform::Screen().shapeFirst, 7);
  EXPECT_EQ(platform::Screen().shapeLast, 8);
}

struct FatalCase {
  const char* name;
  const char* blocked;  // a directory where the file should be
  const char* heading;
  bool questionsCreated;
};

TEST_F(MainMenuTest, AFileThatCannotBeOpenedEndsTheProgram) {
  const FatalCase cases[] = {
      {"question file", "QUESTION.DAT", "Unable to open or create QUESTION.DAT", false},
      {"player file", "PLAYERS.DAT", "Unable to open or create players.DAT", true},
  };
  for (const FatalCase& c : cases) {
    fs::remove_all("QUESTION.DAT");
    fs::remove_all("PLAYERS.DAT");
    fs::create_directory(c.blocked);
    size_t box = ShotNow();
    Keys({kEnter});
    EXPECT_EQ(RunEditor(), 0) << c.name;
    const platform::ScreenState& s = Shot(box);
    std::string heading = c.heading;
    int col = 40 - static_cast<int>((heading.size() + 1) / 2);
    EXPECT_EQ(TextAt(s, col, 11, static_cast<int>(heading.size())), heading) << c.name;
    EXPECT_EQ(TextAt(s, 28, 12, 24), "FW_Util cannot continue.") << c.name;
    EXPECT_EQ(AttrAt(s, 28, 12), 0x4F) << c.name;
    EXPECT_EQ(TextAt(s, 26, 13, 25), " Press ENTER to Continue ") << c.name;
    // No main menu after the error: the banner on a cleared screen.
    EXPECT_EQ(TextAt(1, 1, 14), std::string(12, ' ') + "\xC9\xCD") << c.name;
    EXPECT_EQ(fs::is_regular_file("QUESTION.DAT"), c.questionsCreated) << c.name;
    EXPECT_FALSE(fs::is_regular_file("PLAYERS.DAT")) << c.name;
    ResetEditorState();
  }
}

TEST_F(MainMenuTest, ExistingFilesAreOpenedAsTheyAre) {
  // A question.dat in lower case serves as QUESTION.DAT; nothing is written.
  std::string bank = BankBytes(Samples(3));
  PutFile("question.dat", bank);
  PutFile("PLAYERS.DAT", PlayerFileBytes(SamplePlayers(2)));
  EXPECT_EQ(RunEditor(), 0);
  EXPECT_EQ(FileBytes("question.dat"), bank);
  EXPECT_FALSE(fs::exists("QUESTION.DAT") && !fs::equivalent("QUESTION.DAT", "question.dat"));
}

// Each row: keys in the main menu, then what the screen shows a moment
// later.
struct MenuKeyCase {
  const char* name;
  std::vector<std::string> keys;
  int barLine;           // the highlighted entry's line in the main menu, 0: not shown
  const char* boxTitle;  // a sub-screen's title on line 4 at column 12, or nullptr
};

TEST_F(MainMenuTest, MenuKeys) {
  const MenuKeyCase cases[] = {
      {"c opens the configuration form at once", {"c"}, 0, "[ Edit Configuration ]"},
      {"Q opens the question file menu", {"Q"}, 0, "[ Edit Question File ]"},
      {"F9 has the code of C but is no letter", {kit_test::Ext(67)}, 6, nullptr},
      {"Down twice and Enter", {kDown, kDown, kEnter}, 0, "[ Edit Configuration ]"},
      {"Up wraps to Exit", {kUp}, 9, nullptr},
      {"End, then Home", {kEnd, kHome}, 6, nullptr},
      {"leaving the configuration keeps its entry", {kDown, kDown, kEnter, kEsc, "n"}, 8, nullptr},
      {"leaving the question menu keeps its entry", {"q", kEsc}, 6, nullptr},
      {"x does nothing", {"x"}, 6, nullptr},
  };
  for (const MenuKeyCase& c : cases) {
    fs::remove("FROTHWIT.CFG");
    ResetEditorState();
    Keys(c.keys);
    size_t shot = ShotNow();
    EXPECT_EQ(RunEditor(), 0) << c.name;
    const platform::ScreenState& s = Shot(shot);
    if (c.barLine != 0) {
      EXPECT_EQ(TextAt(s, 12, 9, 6), "E Exit") << c.name;
      for (int line = 6; line <= 9; ++line)
        EXPECT_EQ(AttrAt(s, 12, line), line == c.barLine ? 0x70 : 0x07) << c.name << " line " << line;
    }
    if (c.boxTitle) {
      EXPECT_EQ(TextAt(s, 12, 4, static_cast<int>(strlen(c.boxTitle))), c.boxTitle) << c.name;
    }
  }
}

// Esc and E end the program only after a yes; after a no the menu goes on
// (c then opens the form, whose "Return to Main Menu" writes the file).
TEST_F(MainMenuTest, LeavingAsksFirst) {
  const std::vector<std::string> thenConfig = {"c", kEnd, kEnter};
  const struct {
    const char* name;
    std::vector<std::string> keys;
    bool menuWentOn;
  } cases[] = {
      {"Esc, yes", {kEsc, "y"}, false},
      {"E, yes", {"e", "Y"}, false},
      {"Exit with Enter, yes", {kUp, kEnter, "y"}, false},
      {"Esc on Configuration, yes", {kDown, kDown, kEsc, "y"}, false},
      {"Esc, no", {kEsc, "n"}, true},
      {"Esc, Esc", {kEsc, kEsc}, true},
      {"E, Enter on No", {"e", kEnter}, true},
  };
  for (const auto& c : cases) {
    fs::remove("FROTHWIT.CFG");
    std::vector<std::string> keys = c.keys;
    keys.insert(keys.end(), thenConfig.begin(), thenConfig.end());
    Keys(keys);
    size_t question = SnapshotAt(next_ - kKeyGapMs * static_cast<int64_t>(thenConfig.size() + 1));
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(fs::exists("FROTHWIT.CFG"), c.menuWentOn) << c.name;
    EXPECT_EQ(TextAt(Shot(question), 22, 11, 29), " Leave the Frothwit Utility? ") << c.name;
    ResetEditorState();
    platform::ClearScriptedKeys();
  }
}

}  // namespace
}  // namespace editor_test
