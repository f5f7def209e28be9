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

struct FieldRec {
  std::string& value;
  std::string_view mask;
  bool numeric = false;
  size_t width = 0;      // input positions on the screen
  size_t capacity = 0;   // longest value
  bool scrolls = false;  // a mask of blanks alone: the value may be longer than it
  int startCol = 1;      // 1-based
  int line = 1;
  size_t cursor = 0;  // value characters before the cursor (up to the value's length)
  size_t first = 0;   // value index shown in the first input position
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

// The value index the cursor stands on: after the value, or on its last
// character when the value is full (the cursor never rests after the last
// input position it may fill).
size_t CursorCell(const FieldRec& field) { return std::min(field.cursor, field.capacity - 1); }

// Keeps the cursor's cell in view, and no more of the field's right end
// empty than the one cell after the value.
void ScrollToCursor(FieldRec& field) {
  if (!field.scrolls) {
    field.first = 0;
    return;
  }
  size_t cell = CursorCell(field);
  if (cell < field.first) field.first = cell;
  if (cell >= field.first + field.width) field.first = cell - field.width + 1;
  size_t last = std::min(field.value.size(), field.capacity - 1);
  size_t latest = last + 1 > field.width ? last + 1 - field.width : 0;
  if (field.first > latest) field.first = latest;
}

void Draw(FieldRec& field) {
  if (field.cursor > field.value.size()) field.cursor = field.value.size();
  ScrollToCursor(field);
  std::string display(field.mask.size(), ' ');
  size_t next = field.first;
  for (size_t i = 0; i < field.mask.size(); ++i) {
    char m = field.mask[i];
    if (m == ' ') {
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
  GotoXY(ColumnOfInput(field, CursorCell(field) - field.first + 1), field.line);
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

bool StartsWithoutReplacing(uint8_t key, bool extended) {
  if (extended)
    return key == platform::kScanHome || key == platform::kScanEnd || key == platform::kScanRight ||
           key == platform::kScanLeft || key == platform::kScanDel;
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

// Room for one more character: below the field's capacity (characters 13
// and 176, which leave the value at the end, not counted) and the value's
// own limit.
bool HasRoom(const FieldRec& field) {
  return EffectiveLength(field.value) < field.capacity && field.value.size() < kMaxScrolledLength;
}

void ExtendedKeyAction(FieldRec& field, uint8_t key) {
  std::string& value = field.value;
  switch (key) {
    case platform::kScanRight:
      // Past the end a blank is added, up to the capacity.
      if (field.cursor >= value.size() && HasRoom(field)) value += ' ';
      if (field.cursor < value.size()) ++field.cursor;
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
    case platform::kScanDel:
      if (field.cursor < value.size()) value.erase(field.cursor, 1);
      break;
    default:
      break;
  }
  Draw(field);
}

// A typed character: the first one replaces the value, later ones are
// inserted or overwrite at the cursor. A full value takes none: neither
// inserted nor put over its last character.
void TypeCharacter(FieldRec& field, char ch) {
  std::string& value = field.value;
  if (!field.started) {
    value.assign(1, ch);
    field.cursor = 1;
    field.started = true;
  } else if (field.insert || field.cursor >= value.size()) {
    if (HasRoom(field)) {
      value.insert(std::min(field.cursor, value.size()), 1, ch);
      ++field.cursor;
    }
  } else {
    value[field.cursor] = ch;
    ++field.cursor;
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

// Characters 13 and 176 leave the value (the final picture is drawn over
// the whole field right after).
void RemoveDroppedCharacters(FieldRec& field) {
  field.value.erase(
      std::remove_if(field.value.begin(), field.value.end(), [](char ch) { return Dropped(ch); }),
      field.value.end());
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

bool EditField(std::string& value, uint8_t& key, char fieldType, std::string_view mask, size_t maxLength) {
  uint16_t savedShape = SaveCursorShape();
  SetCursorShape(7, 8);
  FieldRec field{value, mask};
  SetInsertShape(field);
  field.width = static_cast<size_t>(std::count(mask.begin(), mask.end(), ' '));
  if (field.width == 0 || field.width > kMaxCapacity || (maxLength == 0 && value.size() > kMaxFieldLength)) {
    RestoreCursorShape(savedShape);
    return false;
  }
  field.scrolls = field.width == mask.size() && maxLength > field.width;
  field.capacity = field.scrolls ? std::min(maxLength, kMaxScrolledLength) : field.width;
  if (value.size() > field.capacity) value.resize(field.capacity);
  char type = fieldType >= 'a' && fieldType <= 'z' ? static_cast<char>(fieldType - 'a' + 'A') : fieldType;
  field.numeric = type == 'N' || type == 'D';
  field.startCol = WhereX();
  field.line = WhereY();
  field.cursor = value.size();
  const std::string undo = value;
  Draw(field);

  for (;;) {
    Kit().PasteWanted = true;
    GetKey(key);
    Kit().PasteWanted = false;
    SetColors(Kit().AccentColors);
    if (Kit().ExtendedKey && key == platform::kScanPasteStart) {
      TypePastedText(field, Kit().PastedText);
      Kit().ExtendedKey = false;
      key = kNoKey;
    }
    bool extended = Kit().ExtendedKey;
    if (field.numeric && !extended && !NumericKeyAllowed(key)) key = kNoKey;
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
      value = undo;
      field.cursor = std::min(EffectiveLength(value), value.size());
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

bool InputText(std::string& value, int width, EscLeaves esc, size_t maxLength) {
  const std::string entry = value;
  std::string mask = PadRight(" ", width);
  uint8_t key = kNoKey;
  do {
    if (!EditField(value, key, 'S', mask, maxLength)) return false;
  } while (Kit().ExtendedKey || (key != kKeyEnter && key != kKeyEsc));
  if (key == kKeyEsc) {
    if (esc == EscLeaves::kEmpty)
      value.clear();
    else
      value = entry;
  }
  return key == kKeyEnter;
}
