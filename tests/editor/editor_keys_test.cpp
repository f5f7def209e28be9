// Across the utility's screens: the help topic F1 offers on each screen,
// and that every prompt ends when no key can come any more (the terminal
// gone, a termination signal), so the program never asks for ever.
#include "editor_fixture.h"

namespace editor_test {
namespace {

using EditorKeysTest = EditorTest;

struct TopicCase {
  const char* name;
  std::vector<std::string> keys;  // from the main menu to the screen
  const char* file;               // the help file "Current Area" looks for
};

TEST_F(EditorKeysTest, EachScreenHasItsHelpTopic) {
  const TopicCase cases[] = {
      {"main menu", {}, "Main.hlp"},
      {"configuration form", {"c"}, "Config.hlp"},
      {"question file menu", {"q"}, "Questions.hlp"},
      {"question list", {"q", "e"}, "Questions.hlp"},
      {"question form", {"q", "e", kEnter}, "Qedit.hlp"},
      {"question text file name", {"q", "w"}, "Textfile.hlp"},
      {"import mode box", {"q", "r"}, "Textfile.hlp"},
      {"player list", {"p"}, "Players.hlp"},
      {"player form", {"p", kIns}, "Pedit.hlp"},
      {"back in the main menu", {"p", kEsc}, "Main.hlp"},
  };
  for (const TopicCase& c : cases) {
    fs::remove("QUESTION.DAT");
    fs::remove("PLAYERS.DAT");
    ResetEditorState();
    CatchUpWithClock();
    Keys(c.keys);
    Keys({kit_test::kF1, kEnter});
    size_t message = ShotNow();
    RunEditor();
    std::string want = std::string("No help is available without the file ") + c.file + ".";
    EXPECT_EQ(TextAt(Shot(message), 11, 6, static_cast<int>(want.size())), want) << c.name;
    platform::ClearScriptedKeys();
  }
}

TEST_F(EditorKeysTest, EveryPromptEndsWhenNoKeyCanCome) {
  // Each row stops typing inside one prompt; the rest is Esc from the key
  // reader, and the run must come to its end.
  const std::vector<std::vector<std::string>> prompts = {
      {"c", kDown, kDown, kDown, kDown, kDown, kEnter, "x"},               // minutes, never a number
      {"q", "e", "r", "x"},                                                // shuffle passes
      {"q", "e", "g", "9", "9"},                                           // go to, out of range
      {"q", "e", kEnter, "?", "9"},                                        // right answer
      {"q", "e", kEnter, kUp, kUp, kUp, kEnter, "9", "9", "9", "9", "9"},  // times wrong
      {"p", kEnter, kDown, kDown, kDown, kDown, kEnter, "5"},              // last question
      {"p", kEnter, kUp, kUp, kUp, kEnter, "9"},                           // reveals
      {"q", "e", kEnter, kEsc, kDel},                                      // yes/no box
  };
  for (const std::vector<std::string>& keys : prompts) {
    fs::remove("QUESTION.DAT");
    fs::remove("PLAYERS.DAT");
    fs::remove("FROTHWIT.CFG");
    ResetEditorState();
    Keys(keys);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(TextAt(1, 1, 14), std::string(12, ' ') + "\xC9\xCD") << keys[0] << keys.size();
  }
}

}  // namespace
}  // namespace editor_test
