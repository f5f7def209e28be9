/*
 * Runs a form over one PlayerRec: PlayerEditor draws it, lets MenuStep move the selected entry and
 * hands Enter to RunEntry, which changes the record directly. Entries are numbered from 1, and
 * that number picks the help text, the screen line, the displayed value and the edit action, so
 * the table and the switches must keep the same order. Typed numbers pass through AskNumber and an
 * accept function before they reach the record. A copy taken on entry serves both to detect
 * changes and to undo them when the form is discarded.
 */
#include "editor/player_editor.h"

#include <string>

#include "editor/editor_state.h"
#include "editor/screen_pieces.h"
#include "screenkit/field_input.h"
#include "screenkit/menus.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"

namespace {

constexpr int kFormItems = 11;
constexpr int kSaveItem = 10;
constexpr int kDiscardItem = 11;
// The last editable field: the selection stops advancing here, so repeated Enter does not run on
// into Save.
constexpr int kRevealsItem = 9;
// Labels start at column 3 and are 29 characters long, so values begin at 3 + 29 = 32. A longer
// label would be overwritten by its value.
constexpr int kValueCol = 32;
constexpr size_t kValueWidth = 35;  // the widest value, the name

struct FormEntry {
  const char* label;
  const char* help;
};

const FormEntry kEntries[kFormItems] = {
    {"Player Name                : ", " Edit Player Name"},
    {"Last Date Played           : ", " Edit the Date this Player Last Entered Frothwit"},
    {"Number Answered Correctly  : ", " Edit Total Number of Correctly Answered Questions (AKA Score)"},
    {"Number Answered Incorrectly: ", " Edit Total Number of Incorrectly Answered Questions"},
    {"Last Question Answered     : ", " Location in Database of the Last Question this Player Answered"},
    {"Player has recycled?       : ",
     " Has this player answered every question in the database (and had to restart)?"},
    {"Number of Beers Drank Today: ", " Number of Beers the player has had to Drink Today (0-12)"},
    {"Num. Right in a Row Today  : ",
     " Number of Questions in a Row the Player Answered Correctly Today (0-10)"},
    {"Num. Reveals Used Today    : ", " Number of Correct Answer Reveals the Player has Used Today (0-3)"},
    {"Save and Exit", " Save this player and Return to the player Selection Menu"},
    {"Exit without Save", " Do *NOT* Save the player and Return to the player Selection Menu"},
};

int LineOf(int entry) { return 4 + entry; }

// Entry 4, labelled as incorrect answers, is held in TotalBeers. The two commands, 10 and 11, have
// no value and give an empty string.
std::string ValueText(const PlayerRec& p, int entry) {
  switch (entry) {
    case 1:
      return p.Name;
    case 2:
      return p.LastDate;
    case 3:
      return std::to_string(p.Score);
    case 4:
      return std::to_string(p.TotalBeers);
    case 5:
      return std::to_string(p.LastQuestion);
    case 6:
      return p.Recycled ? "Yes" : "No ";
    case 7:
      return std::to_string(p.BeersToday);
    case 8:
      return std::to_string(p.RightInARow);
    case 9:
      return std::to_string(p.RevealsToday);
  }
  return "";
}

void DrawForm(const PlayerRec& p) {
  for (int entry = 1; entry <= kFormItems; ++entry) {
    WriteAt(3, LineOf(entry), Kit().NormalColors, kEntries[entry - 1].label);
    // Padded over what an earlier value left: the form shows what Save writes.
    if (entry < kSaveItem)
      WriteAt(kValueCol, LineOf(entry), Kit().AccentColors, PadRight(ValueText(p, entry), kValueWidth));
  }
}

// A number asked for until it converts and `accept` takes it; each try
// starts again from the stored value.
bool AskNumber(int entry, int64_t current, size_t width, bool (*accept)(int32_t value, void* context),
               void* context, int32_t& result) {
  const std::string old = std::to_string(current);
  for (;;) {
    std::string text = old;
    GotoXY(kValueCol, LineOf(entry));
    InputField(text, 'N', NumberMask(old, width));
    int32_t value = 0;
    // The && order matters: accept is not asked about the initial 0 when the conversion fails.
    if (PromptNumber(text, value) && accept(value, context)) {
      result = value;
      return true;
    }
    // Tested after the entry, so a last acceptable number still counts. Without this exit the loop
    // could go on asking with no keys to come; result stays untouched and the callers then leave
    // the field alone.
    if (KeyboardGone()) return false;
  }
}

bool NotNegative(int32_t value, void*) { return value >= 0; }

// Both ends are allowed: with 500 questions, 0 and 500 pass and 501 is asked for again.
bool UpToQuestionCount(int32_t value, void*) { return value >= 0 && value <= QuestionCount(); }

// The day's counters keep the value's low 8 bits, and the limit is tested
// on them: 256 is taken as 0.
bool LowByteUpTo(int32_t value, void* context) {
  // context must point to an int, the limit. With a limit of 12, 300 becomes 44 and is refused,
  // 258 becomes 2 and passes, and -1 becomes 255 and is refused.
  return static_cast<uint8_t>(value) <= *static_cast<const int*>(context);
}

void EditName(PlayerRec& p) {
  std::string value = p.Name;
  GotoXY(kValueCol, LineOf(1));
  InputText(value, static_cast<int>(kPlayerNameCapacity), EscLeaves::kAsItWas);
  if (value.size() > kPlayerNameCapacity) value.resize(kPlayerNameCapacity);
  p.Name = value;
}

void EditDate(PlayerRec& p) {
  std::string digits = DateDigits(p.LastDate);
  GotoXY(kValueCol, LineOf(2));
  InputField(digits, 'N', kBlankDateMask);
  p.LastDate = DateFromDigits(digits);
}

// AskNumber finishes before this function returns, so the address of limit stays valid throughout.
// The cast stores the same low byte that LowByteUpTo tested.
void EditDayCounter(int entry, uint8_t& counter, size_t width, int limit) {
  int32_t value = 0;
  if (AskNumber(entry, counter, width, LowByteUpTo, &limit, value)) counter = static_cast<uint8_t>(value);
}

void RunEntry(PlayerRec& p, int entry) {
  int32_t value = 0;
  switch (entry) {
    case 1:
      EditName(p);
      break;
    case 2:
      EditDate(p);
      break;
    case 3:
      if (AskNumber(entry, p.Score, 7, NotNegative, nullptr, value)) p.Score = value;
      break;
    case 4:
      if (AskNumber(entry, p.TotalBeers, 7, NotNegative, nullptr, value)) p.TotalBeers = value;
      break;
    case 5:
      if (AskNumber(entry, p.LastQuestion, 7, UpToQuestionCount, nullptr, value)) p.LastQuestion = value;
      break;
    case 6:
      // Enter flips the flag at once, without a prompt; the next DrawForm shows it.
      p.Recycled = !p.Recycled;
      break;
    case 7:
      EditDayCounter(entry, p.BeersToday, 7, 12);
      break;
    case 8:
      EditDayCounter(entry, p.RightInARow, 7, 10);
      break;
    case 9:
      EditDayCounter(entry, p.RevealsToday, 2, 3);
      break;
  }
}

}  // namespace

// Characters are dropped by position, whatever they are: 12/31/99 gives 123199, and a string of
// one or two characters comes back whole.
std::string DateDigits(const std::string& lastDate) {
  std::string digits;
  for (size_t i = 0; i < lastDate.size(); ++i)
    if (i != 2 && i != 5) digits += lastDate[i];
  return digits;
}

std::string DateFromDigits(const std::string& digits) {
  return FillMask(digits, kBlankDateMask).substr(0, kPlayerDateCapacity);
}

bool PlayerEditor(PlayerRec& player) {
  HelpTopicScope topic("PEdit");
  const PlayerRec original = player;
  SaveWindow(1, 4, 80, 17);
  DrawBox(1, 4, 80, 16, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteFrameTitle(3, 4, " Edit player ");
  int entry = 1;
  for (;;) {
    DrawForm(player);
    ShowBarHelp(kEntries[entry - 1].help);
    uint8_t key = kNoKey;
    MenuStep(entry, key, 2, 5, 28, kFormItems);
    bool enter = IsEnterKey(key);
    if (IsEscKey(key)) {
      // Esc leaves without saving, unless the sysop asks to save what changed.
      bool save = !(player == original) && AskSaveChanges(" Save the changes to this player? ");
      // Esc is turned into one of the two commands, so the code after the loop handles both ways
      // out alike.
      entry = save ? kSaveItem : kDiscardItem;
      break;
    }
    if (!enter) continue;
    if (entry == kSaveItem || entry == kDiscardItem) break;
    RunEntry(player, entry);
    if (entry < kRevealsItem) ++entry;
  }
  if (entry == kDiscardItem) player = original;
  RestoreWindow(1, 4, 80, 17);
  return entry == kSaveItem;
}
