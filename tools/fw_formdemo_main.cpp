// fw_formdemo: a small form on the utility's screen kit, for trying the kit
// by hand and for the end-to-end check in a terminal: a bar menu, a text,
// a date and a number prompt, the progress box, the error box, the yes/no
// question, F1 help from the working directory's .HLP files, the clock line
// and the screen saver.
#include <cstdio>
#include <string>

#include "common/program_info.h"
#include "platform/process/clock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal.h"
#include "screenkit/field_input.h"
#include "screenkit/help_system.h"
#include "screenkit/kit_context.h"
#include "screenkit/kit_state.h"
#include "screenkit/maker_banner.h"
#include "screenkit/menus.h"
#include "screenkit/progress_box.h"
#include "screenkit/prompts.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"

namespace {

// Runs a small menu-driven form on the screen kit until the user confirms leaving. After main has
// set up the terminal and the kit, RunMenu turns keys into an entry number, RunEntry acts on it,
// and DrawValues shows the result. One FormRec owned by main is passed by reference and edited in
// place. The kit's colours and key state are reached through Kit(), so UseKit has to come before
// any drawing.
constexpr int kMenuItems = 6;
constexpr const char* kDateMask = "  /  /    ";

struct FormRec {
  std::string name = "Nobody";
  std::string date = "01/01/2000";
  std::string count = "0";
};

// The order ties several places together: entry i here has help line i, hot key i in
// EntryForHotKey and case i + 1 in RunEntry. A new entry must be put into all of them.
const char* const kEntries[kMenuItems] = {
    "N Name", "D Date", "C Count", "P Progress box", "E Error box", "Q Quit",
};
const char* const kHelpLines[kMenuItems] = {
    " Type a name (Esc empties it)",
    " Type a date as eight digits, MMDDYYYY",
    " Type a number",
    " Watch the progress box count to ten",
    " Open the error box",
    " Leave the demo (asks first)",
};

// Writes in the colours set last, so callers choose colours first.
void WriteAt(int col, int line, const std::string& text) {
  GotoXY(col, line);
  WriteText(text);
}

void BoxTitle(int col, int line, const std::string& title) {
  SetColors(Kit().NormalColors);
  WriteAt(col, line, "[");
  SetColors(Kit().AccentColors);
  WriteText(title);
  SetColors(Kit().NormalColors);
  WriteText("]");
}

void DrawValues(const FormRec& form) {
  SetColors(Kit().NormalColors);
  WriteAt(42, 6, "Name : ");
  WriteAt(42, 7, "Date : ");
  WriteAt(42, 8, "Count: ");
  SetColors(Kit().AccentColors);
  // Padding to 20 columns wipes what a longer earlier value left behind. The values end at column
  // 68, inside the box that reaches to 72.
  WriteAt(49, 6, PadRight(form.name, 20));
  WriteAt(49, 7, PadRight(form.date, 20));
  WriteAt(49, 8, PadRight(form.count, 20));
}

void DrawScreen(const FormRec& form) {
  FillDesktop(15, 1);
  ShowHelpLine(" ", Kit().NormalColors.fore, Kit().NormalColors.back);
  DrawBox(10, 5, 34, 12, Kit().NormalColors.fore, Kit().NormalColors.back);
  BoxTitle(12, 5, " Form Demo ");
  SetColors(Kit().NormalColors);
  for (int i = 0; i < kMenuItems; ++i) WriteAt(12, 6 + i, PadRight(kEntries[i], 21));
  DrawBox(40, 5, 72, 9, Kit().NormalColors.fore, Kit().NormalColors.back);
  BoxTitle(42, 5, " Values ");
  DrawValues(form);
}

void EditDate(FormRec& form) {
  std::string digits;
  // The slashes belong to the mask, so they are taken out before editing: 01/01/2000 is edited as
  // 01012000.
  for (char ch : form.date)
    if (ch != '/') digits += ch;
  GotoXY(49, 7);
  InputField(digits, 'N', kDateMask);
  form.date = FillMask(digits, kDateMask);
}

void CountToTen() {
  ProgressOpen(15, "Counting to ten");
  for (int done = 1; done <= 10; ++done) {
    DrawProgressBar(15, done, 10);
    // Brings the new bar to the terminal before the pause, so that each of the ten steps can be
    // seen.
    platform::FlushConsole();
    platform::DelayMs(150);
  }
  ProgressClose(15);
}

// The menu's action for an entry; false when the demo ends.
bool RunEntry(int entry, FormRec& form) {
  switch (entry) {
    case 1:
      GotoXY(49, 6);
      InputText(form.name, 20);
      break;
    case 2:
      EditDate(form);
      break;
    case 3:
      GotoXY(49, 8);
      InputField(form.count, 'N', "     ");
      break;
    case 4:
      CountToTen();
      break;
    case 5:
      ReportError(15, "This is the error box", "Nothing went wrong, really.");
      break;
    case 6:
      // Any answer but "Y" keeps the demo running.
      return AskYesNo(" Leave the form demo now? ") != "Y";
  }
  return true;
}

int EntryForHotKey(uint8_t key) {
  static const char kHotKeys[] = "NDCPEQ";
  // Lower case is the capital plus 32, so 'n' finds 'N'. The result counts from 1, which leaves 0
  // for no match.
  for (int i = 0; i < kMenuItems; ++i)
    if (key == kHotKeys[i] || key == kHotKeys[i] + ('a' - 'A')) return i + 1;
  return 0;
}

void RunMenu(FormRec& form) {
  int selection = 1;
  for (;;) {
    ShowHelpLine(kHelpLines[selection - 1], Kit().BarColors.fore, Kit().BarColors.back);
    // Cleared on each pass, so a key already acted on cannot count again.
    uint8_t key = kNoKey;
    MenuStep(selection, key, 11, 6, 23, kMenuItems);
    bool enter = IsEnterKey(key);
    if (IsEscKey(key)) {
      // Esc is treated as choosing Quit, so it still leads to the question and does not end the
      // demo by itself.
      selection = kMenuItems;
      enter = true;
    } else if (!Kit().ExtendedKey && EntryForHotKey(key)) {
      // Extended keys are kept out because their scan codes overlap the letters: Down is 50h,
      // which is also 'P'.
      selection = EntryForHotKey(key);
      enter = true;
    }
    if (!enter) continue;
    if (!RunEntry(selection, form)) return;
    DrawValues(form);
  }
}

}  // namespace

int main(int argc, char** argv) {
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      std::fputs(
          "usage: fw_formdemo\n"
          "A small form on the utility's screen kit, on this terminal: a bar menu,\n"
          "prompts, boxes, F1 help from the directory's .HLP files, the clock line\n"
          "and the screen saver. --help and --version show this text and the version.\n",
          stdout);
      return 0;
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("fw_formdemo").c_str(), stdout);
      return 0;
    case common::GnuOption::kNone:
      break;
  }
  platform::EnterRawMode();
  platform::InstallTerminationHandlers();
  platform::InitConsole();
  KitContext kit;
  // The kit must outlive its use through the pointer; it does, as a local of main.
  kit.helpKey = HelpSystem;
  UseKit(&kit);
  InitKit();
  Kit().ScreenTitle = "Frothwit Screen Kit Form Demo";
  Kit().HelpTopic = "Main";
  FormRec form;
  DrawScreen(form);
  RunMenu(form);

  SetColors(7, 0);
  platform::ClearScreenCells(0x07);
  GotoXY(1, 1);
  MakerBanner();
  WriteLn();
  SetCursorShape(7, 8);
  // The console is closed before raw mode ends, the reverse of the order at the start.
  platform::ShutdownConsole();
  platform::LeaveRawMode();
  return 0;
}
