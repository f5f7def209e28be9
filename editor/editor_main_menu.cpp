/*
 * Runs the full-screen utility from its start to its closing screen. RunEditor paints the desktop,
 * opens or creates the two data files, loops in MainMenu until the sysop leaves, and ends through
 * EndEditor whether or not the files could be opened. The open files, record buffers and
 * remembered menu position live in the shared state behind Ed(), which must be in use before
 * RunEditor is called.
 */
#include "editor/editor_main_menu.h"

#include <string>

#include "common/record_file.h"
#include "common/sysop_log.h"
#include "editor/config_editor.h"
#include "editor/editor_state.h"
#include "editor/player_browser.h"
#include "editor/question_menu.h"
#include "editor/screen_pieces.h"
#include "frothwit_version.h"
#include "platform/files/dos_files.h"
#include "platform/process/random.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/maker_banner.h"
#include "screenkit/menus.h"
#include "screenkit/prompts.h"
#include "screenkit/screen_primitives.h"

namespace {

constexpr int kMainItems = 4;
// The one-based position of the Exit entry in kMainEntries; it has to follow when entries are
// added or moved.
constexpr int kExitItem = 4;

struct MainEntry {
  const char* text;
  char key;
  const char* help;
};

// The order counts: entry i is menu item i + 1, and RunMainEntry's case numbers rely on it.
const MainEntry kMainEntries[kMainItems] = {
    {"Q Question(s)", 'Q', " Add/Delete/Change Questions in Question File"},
    {"P Player(s)", 'P', " Add/Delete/Change Player attributes in Player FIle"},
    {"C Configuration", 'C', " Set Up Frothwit to Run with Your System"},
    {"E Exit", 'E', " Leave the Frothwit Utility Program"},
};

// Our own closing lines below the maker's banner.
const char* const kClosingLines[] = {
    "Need a door, a utility or a custom BBS program of your own?",
    "The makers of Frothwit write them to order.",
    "See README.md of your Frothwit copy for how to reach them.",
};

void FatalOpenError(const char* heading) { ReportError(10, heading, "FW_Util cannot continue."); }

int OpenOrCreateQuestions() {
  int result = OpenQuestionFile(Ed().questionFile);
  // Only a missing file is created. Any other error is passed on, so an existing file that cannot
  // be opened is not replaced by an empty one.
  if (result == platform::kDosFileNotFound) {
    ClearQuestion(Ed().question);
    result = CreateQuestionFile(Ed().questionFile, Ed().question);
  }
  if (result != platform::kDosOk) common::LogIfWriteRefused(kQuestionFileName);
  return result;
}

int OpenOrCreatePlayers() {
  int result = OpenPlayerFile(Ed().playerFile);
  if (result == platform::kDosFileNotFound) {
    ClearPlayer(Ed().player);
    result = CreatePlayerFile(Ed().playerFile, Ed().player);
  }
  if (result != platform::kDosOk) common::LogIfWriteRefused(kPlayersFileName);
  return result;
}

// Exit has no case here because MainMenu deals with it before calling.
void RunMainEntry(int entry) {
  switch (entry) {
    case 1:
      QuestionMenu();
      break;
    case 2:
      PlayerBrowser();
      break;
    case 3:
      ConfigEditor();
      break;
  }
}

}  // namespace

void PaintEditorDesktop() {
  // The two literals are joined at compile time, so FW_VERSION has to be a string literal.
  Kit().ScreenTitle = "Frothwit Editor Version " FW_VERSION;
  FillDesktop(15, 1);
  ShowHelpLine("", Kit().NormalColors.fore, Kit().NormalColors.back);
}

bool OpenEditorFiles() {
  int result = OpenOrCreateQuestions();
  Ed().lastResult = static_cast<int16_t>(result);
  if (result != platform::kDosOk) {
    FatalOpenError("Unable to open or create QUESTION.DAT");
    return false;
  }
  result = OpenOrCreatePlayers();
  Ed().lastResult = static_cast<int16_t>(result);
  if (result != platform::kDosOk) {
    FatalOpenError("Unable to open or create players.DAT");
    return false;
  }
  return true;
}

void DrawMainMenuBox() {
  DrawBox(10, 5, 30, 10, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteFrameTitle(12, 5, " Edit ");
  // The four entries fill rows 6 to 9, between the frame rows 5 and 10. MainMenu passes the same
  // first row 6 to MenuStep, so the two must change together.
  for (int i = 0; i < kMainItems; ++i) WriteAt(12, 6 + i, Kit().NormalColors, kMainEntries[i].text);
}

void MainMenu() {
  HelpTopicScope topic("Main");
  for (;;) {
    // The item is used as a table index on the next line, so a value out of range falls back to
    // the first entry.
    if (Ed().mainItem < 1 || Ed().mainItem > kMainItems) Ed().mainItem = 1;
    ShowBarHelp(kMainEntries[Ed().mainItem - 1].help);
    uint8_t key = kNoKey;
    MenuStep(Ed().mainItem, key, 11, 6, 19, kMainItems);
    bool enter = IsEnterKey(key);
    // Esc moves the bar to Exit and takes the same path as Enter there, including the question.
    // After any answer but "Y" the bar stays on Exit.
    if (IsEscKey(key)) {
      Ed().mainItem = kExitItem;
      enter = true;
    } else if (!Kit().ExtendedKey) {
      // A letter selects and opens in one stroke: "p" becomes 'P', matches the second entry and
      // sets item 2. Extended keys are kept out, since their codes could equal a letter's.
      for (int i = 0; i < kMainItems; ++i)
        if (UpperKey(key) == kMainEntries[i].key) {
          Ed().mainItem = i + 1;
          enter = true;
        }
    }
    if (!enter) continue;
    if (Ed().mainItem == kExitItem) {
      // Asked first: an Esc too many on the way back from a form should not
      // end the utility. With no keyboard left there is nobody to ask.
      if (KeyboardGone() || AskYesNo(" Leave the Frothwit Utility? ") == "Y") return;
      continue;
    }
    RunMainEntry(Ed().mainItem);
  }
}

void EndEditor() {
  CloseQuestionFile(Ed().questionFile);
  ClosePlayerFile(Ed().playerFile);
  SetColors(Kit().NormalColors);
  platform::ClearScreenCells(AttrOf(Kit().NormalColors));
  GotoXY(1, 1);
  MakerBanner();
  WriteLn();
  WriteLn();
  // Set again so that the closing lines do not depend on the colors the banner left behind.
  SetColors(Kit().NormalColors);
  for (const char* line : kClosingLines) WriteCenterLn(line);
  SetCursorShape(7, 8);
}

int RunEditor() {
  platform::SeedRandomFromClock();
  PaintEditorDesktop();
  ResetEditorState();
  if (OpenEditorFiles()) {
    // Opening stores its result code and may clear the record buffers, so the start values are set
    // once more; the reset leaves the open files alone.
    ResetEditorState();
    DrawMainMenuBox();
    MainMenu();
  }
  EndEditor();
  return 0;
}
