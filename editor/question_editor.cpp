/*
 * Runs a form over one QuestionRec, with two question lines, four answers, the correct answer's
 * number and two counters. QuestionEditor redraws it on each pass, takes a key through MenuStep,
 * and sends Enter or a hot key to RunEntry, which edits the record directly. TextField maps an
 * entry number to its string for both drawing and editing; the numeric entries go through
 * EditNumber, which checks the range before anything is narrowed. Leaving by the discard entry
 * copies back the record saved on entry.
 */
#include "editor/question_editor.h"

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
constexpr int kCorrectItem = 7;
// The last editable field: the selection stays here after an edit instead of moving on to Save.
constexpr int kTimesWrongItem = 9;

struct FormEntry {
  const char* label;
  char hotKey;  // 0: none
  const char* help;
};

// Position in this table is the entry number minus 1. The second question line has no hot key
// because Q already selects the first.
const FormEntry kEntries[kFormItems] = {
    {"Q ", 'Q', " Edit Question (Line 1)"},
    {"Q ", 0, " Edit Question (Line 2)"},
    {"1 ", '1', " Edit Answer (A)"},
    {"2 ", '2', " Edit Answer (B)"},
    {"3 ", '3', " Edit Answer (C)"},
    {"4 ", '4', " Edit Answer (D)"},
    {"? ", '?', " Which of the Above Answers are Correct? (1, 2, 3, or 4)"},
    {"Number of Times Answered Correctly: ", 0,
     " Number of Times the Players Answered this Question Correctly"},
    {"Number of Times Answered Wrong    : ", 0,
     " Number of Times the Players Answered this Question Incorrectly"},
    {"Save and Exit", 0, " Save this Question and Return to the Question Selection Menu"},
    {"Exit without Save", 0, " Do *NOT* Save the Question and Return to the Question Selection Menu"},
};

int LineOf(int entry) { return 4 + entry; }
// Columns each value takes on the form, to the frame at most.
constexpr int kValueWidth[kSaveItem - 1] = {75, 75, 75, 75, 75, 75, 7, 7, 7};
// The value follows its label directly: "Q " gives 3 + 2 = 5 and the 36-character counter labels
// give 39. EditText and RunEntry use 5 and 39 as literals, so a label of another length needs
// those changed too.
int ValueCol(int entry) { return 3 + static_cast<int>(std::string(kEntries[entry - 1].label).size()); }

// Points into q itself, so writing through it changes the record. Entries 3 to 6 map to Answers[0]
// to Answers[3]; a null result tells callers that the entry is not text.
std::string* TextField(QuestionRec& q, int entry) {
  if (entry == 1) return &q.QuestionLine1;
  if (entry == 2) return &q.QuestionLine2;
  if (entry >= 3 && entry <= 6) return &q.Answers[entry - 3];
  return nullptr;
}

std::string ValueText(QuestionRec& q, int entry) {
  if (std::string* text = TextField(q, entry)) return *text;
  if (entry == kCorrectItem) return std::to_string(q.CorrectAnswer);
  if (entry == 8) return std::to_string(q.TimesRight);
  if (entry == 9) return std::to_string(q.TimesWrong);
  return "";
}

void DrawForm(QuestionRec& q) {
  for (int entry = 1; entry <= kFormItems; ++entry) {
    WriteAt(3, LineOf(entry), Kit().NormalColors, kEntries[entry - 1].label);
    // Padded over what an earlier value left: the form shows what Save writes.
    if (entry < kSaveItem)
      WriteAt(ValueCol(entry), LineOf(entry), Kit().AccentColors,
              PadRight(ValueText(q, entry), static_cast<size_t>(kValueWidth[entry - 1])));
  }
}

void EditText(std::string& text, int entry) {
  std::string value = text;
  GotoXY(5, LineOf(entry));
  InputText(value, static_cast<int>(kQuestionTextCapacity), EscLeaves::kAsItWas);
  // Cuts the copy to capacity before it is stored, so no text field leaves here longer than
  // kQuestionTextCapacity.
  if (value.size() > kQuestionTextCapacity) value.resize(kQuestionTextCapacity);
  text = value;
}

// A number asked for until it converts and lies in low..high. Each try
// starts again from the stored value.
bool EditNumber(int col, int line, int32_t current, size_t width, int32_t low, int32_t high,
                int32_t& result) {
  const std::string old = std::to_string(current);
  for (;;) {
    std::string text = old;
    GotoXY(col, line);
    InputField(text, 'N', NumberMask(old, width));
    int32_t value = 0;
    if (PromptNumber(text, value) && value >= low && value <= high) {
      result = value;
      return true;
    }
    // Ends the retries when no more keys can come; result is left unset and RunEntry keeps the old
    // value.
    if (KeyboardGone()) return false;
  }
}

void RunEntry(QuestionRec& q, int entry) {
  if (std::string* text = TextField(q, entry)) {
    EditText(*text, entry);
    return;
  }
  int32_t value = 0;
  // The right answer is 1 to 4 as typed: 257 is refused, not taken as 1.
  if (entry == kCorrectItem && EditNumber(5, LineOf(entry), q.CorrectAnswer, 7, 1, 4, value))
    q.CorrectAnswer = static_cast<uint8_t>(value);
  // The range is checked on the 32-bit value, so the cast below loses nothing: 40000 is asked for
  // again rather than stored as a negative count.
  if (entry == 8 && EditNumber(39, LineOf(entry), q.TimesRight, 5, INT16_MIN, INT16_MAX, value))
    q.TimesRight = static_cast<int16_t>(value);
  if (entry == 9 && EditNumber(39, LineOf(entry), q.TimesWrong, 5, INT16_MIN, INT16_MAX, value))
    q.TimesWrong = static_cast<int16_t>(value);
}

// Gives the entry number, or 0 for no match: q and Q give 1, the digit 1 gives 3. Entries without
// a hot key are skipped, so a key code of 0 matches none of them.
int EntryForHotKey(uint8_t key) {
  for (int i = 0; i < kFormItems; ++i)
    if (kEntries[i].hotKey != 0 && UpperKey(key) == static_cast<uint8_t>(kEntries[i].hotKey)) return i + 1;
  return 0;
}

}  // namespace

bool QuestionEditor(QuestionRec& question) {
  HelpTopicScope topic("QEdit");
  // Used twice: to see on Esc whether anything changed, and to restore the record on discard.
  const QuestionRec original = question;
  SaveWindow(1, 4, 80, 17);
  DrawBox(1, 4, 80, 16, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteFrameTitle(3, 4, " Edit Question ");
  int entry = 1;
  for (;;) {
    DrawForm(question);
    ShowBarHelp(kEntries[entry - 1].help);
    uint8_t key = kNoKey;
    MenuStep(entry, key, 3, 5, 1, kFormItems);
    bool enter = IsEnterKey(key);
    if (IsEscKey(key)) {
      // Esc leaves without saving, unless the sysop asks to save what changed.
      bool save = !(question == original) && AskSaveChanges(" Save the changes to this question? ");
      entry = save ? kSaveItem : kDiscardItem;
      break;
    }
    // Extended keys are excluded because their scan codes overlap letters: PgDn has the code of Q
    // and would otherwise open the first question line.
    if (!Kit().ExtendedKey && EntryForHotKey(key) != 0) {
      entry = EntryForHotKey(key);
      // A hot key both selects and opens its entry, as if Enter had been pressed there.
      enter = true;
    }
    if (!enter) continue;
    if (entry == kSaveItem || entry == kDiscardItem) break;
    RunEntry(question, entry);
    if (entry < kTimesWrongItem) ++entry;
  }
  // Edits went straight into the caller's record, so discarding has to put the whole copy back.
  if (entry == kDiscardItem) question = original;
  RestoreWindow(1, 4, 80, 17);
  return entry == kSaveItem;
}
