/*
 * Runs the menu that leads to the question list and to reading and writing question text files.
 * The loop takes Enter, Esc or an entry's letter, runs the choice and comes back to the same menu
 * until Cancel is chosen. The bar's place lives in Ed().questionMenuItem, so it outlasts the call.
 */
#include "editor/question_menu.h"

#include "editor/editor_state.h"
#include "editor/question_browser.h"
#include "editor/question_text_screens.h"
#include "editor/screen_pieces.h"
#include "screenkit/menus.h"
#include "screenkit/screen_primitives.h"

namespace {

constexpr int kMenuItems = 4;
constexpr int kCancelItem = 4;

struct MenuEntry {
  const char* text;
  char key;
  const char* help;
};

const MenuEntry kEntries[kMenuItems] = {
    {" E Edit/Review Question(s)", 'E', " Look at or Edit Questions Directly"},
    {" R Read Questions from Text File", 'R',
     " Overwrite or Append a Question Text File to the Question File"},
    {" W Write New Question Text File", 'W', " Create a Question Text File for easier editing"},
    {" C Cancel and Return to Main Menu", 'C', " Exit Edit Question Menu and Return to the Main Menu"},
};

// Cancel has no case here, because the loop leaves before calling this for it.
void RunEntry(int entry) {
  switch (entry) {
    case 1:
      QuestionBrowser();
      break;
    case 2:
      ImportQuestions();
      break;
    case 3:
      ExportQuestions();
      break;
  }
}

}  // namespace

void QuestionMenu() {
  HelpTopicScope topic("Questions");
  SaveWindow(10, 4, 48, 11);
  DrawBox(10, 4, 46, 9, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteFrameTitle(12, 4, " Edit Question File ");
  for (int i = 0; i < kMenuItems; ++i) WriteAt(12, 5 + i, Kit().NormalColors, kEntries[i].text);
  for (;;) {
    // The remembered number indexes kEntries on the next line, so a value outside 1..4 is set to 1
    // first.
    if (Ed().questionMenuItem < 1 || Ed().questionMenuItem > kMenuItems) Ed().questionMenuItem = 1;
    ShowBarHelp(kEntries[Ed().questionMenuItem - 1].help);
    uint8_t key = kNoKey;
    MenuStep(Ed().questionMenuItem, key, 11, 5, 35, kMenuItems);
    bool enter = IsEnterKey(key);
    if (IsEscKey(key)) {
      // This also moves the remembered bar, so the menu opens on Cancel next time.
      Ed().questionMenuItem = kCancelItem;
      enter = true;
    } else if (!Kit().ExtendedKey) {
      for (int i = 0; i < kMenuItems; ++i)
        if (UpperKey(key) == kEntries[i].key) {
          Ed().questionMenuItem = i + 1;
          enter = true;
        }
    }
    if (!enter) continue;
    if (Ed().questionMenuItem == kCancelItem) break;
    RunEntry(Ed().questionMenuItem);
  }
  RestoreWindow(10, 4, 48, 11);
}
