/*
 * Edits one string in place on the screen, inside a mask whose blanks are the input positions.
 * EditField runs the loop: GetKey delivers a key, a branch changes the value and the cursor, Draw
 * paints the result, and LeavingKey decides whether the loop ends. The helpers share a FieldRec
 * that refers to the caller's own string, so changes reach the caller at once. InputField and
 * InputText call EditField again until Enter or Esc ends it.
 */
#include "screenkit/field_input.h"

#include <algorithm>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/key_reader.h"
#include "screenkit/kit_state.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"

namespace {

constexpr unsigned char kFill = 0xB0;
constexpr unsigned char kCarriageReturn = 13;
constexpr size_t kMaxCapacity = 79;

// The value is a reference and the mask a view, so both must outlive the edit. The cursor counts
// value characters, not screen columns; ColumnOfInput converts it.
struct FieldRec {
  std::string& value;
  std::string_view mask;
  bool numeric = false;
  size_t capacity = 0;
  int startCol = 1;  // 1-based
  int line = 1;
  size_t cursor = 0;  // value characters before the cursor
  bool started = false;
  bool insert = false;
};

// The parameter is unsigned so that 0xB0 also matches where plain char is signed.
bool Dropped(unsigned char ch) { return ch == kCarriageReturn || ch == kFill; }

// The value's length without characters 13 and 176.
size_t EffectiveLength(const std::string& value) {
  return value.size() - std::count_if(value.begin(), value.end(), [](char ch) { return Dropped(ch); });
}

void SetInsertShape(FieldRec& field) {
  // The keyboard holds the insert state; this copy is renewed by each Draw, and TypeCharacter goes
  // by it.
  field.insert = platform::InsertActive();
  if (field.insert) {
    SetCursorShape(1, 8);
  } else {
    SetCursorShape(6, 8);
  }
}

// Screen column (1-based) of input position number `position` (1-based).
int ColumnOfInput(const FieldRec& field, size_t position) {
  // With two blanks, a slash and two blanks as the mask and startCol 10, position 3 is the blank
  // at index 3, so the result is column 13.
  size_t seen = 0;
  for (size_t i = 0; i < field.mask.size(); ++i)
    if (field.mask[i] == ' ' && ++seen == position) return field.startCol + static_cast<int>(i);
  return field.startCol;
}

void Draw(FieldRec& field) {
  std::string display(field.mask.size(), ' ');
  size_t next = 0;
  for (size_t i = 0; i < field.mask.size(); ++i) {
    char m = field.mask[i];
    if (m == ' ') {
      // Value characters skip the fixed ones: "12" in a mask of two blanks, a slash and two blanks
      // shows as 12/ and two shaded cells.
      display[i] = next < field.value.size() ? field.value[next] : static_cast<char>(kFill);
      ++next;
    } else if (m != '_') {
      display[i] = m;
    }
  }
  HideCursor();
  // Cell writes: a field at the screen's edge neither wraps nor scrolls,
  // and control characters show as their glyphs.
  FastWrite(field.startCol - 1, field.line - 1, platform::Screen().textAttr, display);
  // Filling the field leaves the cursor one past the last input position; it goes back onto that
  // position, so the next overwriting character replaces the last one. EditField refuses a
  // capacity of 0, for which this subtraction would wrap.
  if (field.cursor >= field.capacity) field.cursor = field.capacity - 1;
  GotoXY(ColumnOfInput(field, field.cursor + 1), field.line);
  SetInsertShape(field);
}

bool NumericKeyAllowed(uint8_t key) {
  if (key >= '0' && key <= '9') return true;
  static constexpr std::string_view kAllowed = " .-*><=@";
  if (kAllowed.find(static_cast<char>(key)) != std::string_view::npos) return true;
  // Editing and leaving keys must pass too, or EditField would turn them into kNoKey and Enter
  // could not end a numeric field.
  return key == kKeyBackspace || key == kKeyEnter || key == kKeyEsc || key == kKeyTab || key == kKeyShiftTab;
}

// Keys that keep the old value when they come first. With "ABC" in a wider field, End and then D
// give "ABCD", while D alone gives "D".
bool StartsWithoutReplacing(uint8_t key, bool extended) {
  if (extended)
    return key == platform::kScanHome || key == platform::kScanEnd || key == platform::kScanRight ||
           key == platform::kScanLeft;
  return key == ' ' || key == kKeyBackspace || key == kKeyEnter;
}

// A scan code and an ordinary key can share a number, so the flag picks the set to compare with.
// F1 lies in the range, but GetKey handles it itself and does not return it.
bool LeavingKey(uint8_t key, bool extended) {
  if (extended)
    return key == platform::kScanShiftTab || key == platform::kScanUp || key == platform::kScanDown ||
           key == platform::kScanPgUp || key == platform::kScanPgDn ||
           (key >= platform::kScanF1 && key <= platform::kScanF10);
  return key == kKeyEnter || key == kKeyEsc || key == kKeyTab || key == kKeyShiftTab;
}

void ExtendedKeyAction(FieldRec& field, uint8_t key) {
  std::string& value = field.value;
  switch (key) {
    case platform::kScanRight:
      // Right at the value's end appends a blank to step over: "AB" with the cursor at 2 gets a
      // third character and the cursor goes to 3.
      if (EffectiveLength(value) < field.cursor + 1 && value.size() < kMaxFieldLength) value += ' ';
      field.cursor = std::min(field.cursor + 1, std::min(field.capacity, value.size()));
      break;
    case platform::kScanLeft:
      if (field.cursor >= 1) --field.cursor;
      break;
    case platform::kScanIns:
      SetInsertShape(field);
      break;
    case platform::kScanHome:
      field.cursor = 0;
      break;
    case platform::kScanEnd:
      field.cursor = value.size();
      break;
    default:
      break;
  }
  Draw(field);
}

// A typed character: the first one replaces the value, later ones are
// inserted or overwrite at the cursor.
void TypeCharacter(FieldRec& field, char ch) {
  std::string& value = field.value;
  if (!field.started) {
    value.assign(1, ch);
    field.cursor = 1;
    field.started = true;
  } else if (value.size() >= kMaxFieldLength) {
    // full to the value's limit (only possible with characters 13 or 176)
  } else if (field.insert) {
    // A full field ignores an inserted character; nothing is pushed out at the end.
    if (EffectiveLength(value) < field.capacity) {
      value.insert(std::min(field.cursor, value.size()), 1, ch);
      ++field.cursor;
    }
  } else if (field.cursor < field.capacity) {
    ++field.cursor;
    // With "ABC" and the cursor at 1, x gives "AxC"; with the cursor at 3 it is appended. When
    // overwriting, the value holds at least cursor characters, so the index is in range.
    if (EffectiveLength(value) < field.cursor) {
      value += ch;
    } else {
      value[field.cursor - 1] = ch;
    }
  }
  Draw(field);
}

// A paste is typed in as its characters would be: the first replaces an
// untouched value, the field's capacity cuts the rest. A line break between
// two lines becomes one blank (it ends nothing); other control characters
// are dropped, and a numeric field takes only what it would take typed.
void TypePastedText(FieldRec& field, const std::string& text) {
  bool lineBreak = false;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\r' || c == '\n') {
      lineBreak = true;
      continue;
    }
    if (c < ' ' || c == 127) continue;
    if (field.numeric && !NumericKeyAllowed(c)) continue;
    // The blank waits for the next accepted character, so "ab", two line breaks and "cd" give "ab
    // cd", and a break at the end adds nothing.
    if (lineBreak && field.started && !field.numeric) TypeCharacter(field, ' ');
    lineBreak = false;
    TypeCharacter(field, ch);
  }
}

// Characters 13 and 176 leave the value; their cells are blanked (the
// final picture is drawn over them right after).
void RemoveDroppedCharacters(FieldRec& field) {
  // Runs from the end so that an erase does not shift characters still to be checked.
  for (size_t i = field.value.size(); i-- > 0;) {
    if (!Dropped(field.value[i])) continue;
    field.value.erase(i, 1);
    FastWrite(field.startCol + static_cast<int>(i) - 1, field.line - 1, platform::Screen().textAttr, " ");
  }
}

void DrawFinalPicture(FieldRec& field) {
  HideCursor();
  FastWrite(field.startCol - 1, field.line - 1, platform::Screen().textAttr,
            FillMask(field.value, field.mask));
  // EditField takes its position from the cursor, so this lets InputField and InputText edit the
  // same field again.
  GotoXY(field.startCol, field.line);
}

}  // namespace

bool EditField(std::string& value, uint8_t& key, char fieldType, std::string_view mask) {
  uint16_t savedShape = SaveCursorShape();
  SetCursorShape(7, 8);
  FieldRec field{value, mask};
  SetInsertShape(field);
  field.capacity = static_cast<size_t>(std::count(mask.begin(), mask.end(), ' '));
  if (field.capacity == 0 || field.capacity > kMaxCapacity || value.size() > kMaxFieldLength) {
    RestoreCursorShape(savedShape);
    return false;
  }
  // Cut before the undo copy is taken, so Esc brings back the cut value, not the longer one.
  if (value.size() > field.capacity) value.resize(field.capacity);
  char type = fieldType >= 'a' && fieldType <= 'z' ? static_cast<char>(fieldType - 'a' + 'A') : fieldType;
  field.numeric = type == 'N' || type == 'D';
  field.startCol = WhereX();
  field.line = WhereY();
  field.cursor = value.size();
  const std::string undo = value;
  Draw(field);

  for (;;) {
    // Set only around the call: GetKey discards a paste while this is false.
    Kit().PasteWanted = true;
    GetKey(key);
    Kit().PasteWanted = false;
    // GetKey sets the normal colours before it returns, so the accent colours are needed again for
    // the drawing below.
    SetColors(Kit().AccentColors);
    if (Kit().ExtendedKey && key == platform::kScanPasteStart) {
      TypePastedText(field, Kit().PastedText);
      // The paste is used up; with the flag cleared and no key left, the branches below do nothing
      // and the loop reads on.
      Kit().ExtendedKey = false;
      key = kNoKey;
    }
    bool extended = Kit().ExtendedKey;
    if (field.numeric && !extended && !NumericKeyAllowed(key)) key = kNoKey;
    // Must come before the branches, because TypeCharacter replaces the value while started is
    // false.
    if (!field.started && StartsWithoutReplacing(key, extended)) field.started = true;

    if (extended) {
      ExtendedKeyAction(field, key);
    } else if (key == kKeyBackspace) {
      if (field.cursor > 0 && field.cursor <= value.size()) {
        value.erase(field.cursor - 1, 1);
        --field.cursor;
        Draw(field);
      }
      key = kNoKey;
    } else if (key == kKeyEsc && field.started) {
      // This Esc only undoes. With started cleared, a second Esc leaves the field and a typed
      // character replaces the value again.
      value = undo;
      field.cursor = EffectiveLength(value);
      field.started = false;
      key = kNoKey;
      Draw(field);
    } else if (key != kNoKey && key != kKeyEnter && key != kKeyEsc && key != kKeyTab && key != kKeyShiftTab) {
      // Control characters would end up in the utility's text files (a line
      // feed splits a line of FROTHWIT.CFG): they are not typed.
      if (key >= ' ' && key != 127) TypeCharacter(field, static_cast<char>(key));
    }
    if (LeavingKey(key, extended)) break;
  }

  RemoveDroppedCharacters(field);
  DrawFinalPicture(field);
  RestoreCursorShape(savedShape);
  return true;
}

void InputField(std::string& value, char fieldType, std::string_view mask) {
  uint8_t key = kNoKey;
  do {
    // Each pass starts afresh: after Tab or Up the value so far becomes the new undo copy, and the
    // first typed character replaces it.
    if (!EditField(value, key, fieldType, mask)) return;
  } while (Kit().ExtendedKey || (key != kKeyEnter && key != kKeyEsc));
}

void InputText(std::string& value, int width, EscLeaves esc) {
  // Kept here because EditField's undo copy reaches back only to its latest call, not to the entry
  // into this loop.
  const std::string entry = value;
  std::string mask = PadRight(" ", width);
  uint8_t key = kNoKey;
  do {
    if (!EditField(value, key, 'S', mask)) return;
  } while (Kit().ExtendedKey || (key != kKeyEnter && key != kKeyEsc));
  if (key == kKeyEsc) {
    if (esc == EscLeaves::kEmpty)
      value.clear();
    else
      value = entry;
  }
}
