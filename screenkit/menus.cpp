/*
 * Runs bar menus without a list of items: the text under the bar is read back from the screen, so
 * the caller must draw the items first. MenuStep highlights one item, waits in GetKey, updates the
 * selection and removes the bar again; MenuSelect repeats it until Enter or Esc.
 */
#include "screenkit/menus.h"

#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/key_reader.h"
#include "screenkit/kit_state.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"

namespace {

// Moves the cursor along the item, since characters can only be read at the cursor here; MenuStep
// places it again afterwards.
std::string ReadScreenText(int col, int line, int width) {
  std::string text;
  for (int i = 0; i < width; ++i) {
    GotoXY(col + i, line);
    text += static_cast<char>(ReadCharAtCursor());
  }
  return text;
}

// Item texts are redrawn cell by cell so that a bar at the screen's edge
// neither wraps nor scrolls.
void DrawItem(int col, int line, std::string_view text, ColorPair colors) {
  FastWrite(col - 1, line - 1, AttrOf(colors), text);
}

}  // namespace

// Kit().ExtendedKey describes the latest key, so ask before another key is read; a scan code may
// have the same number as Enter.
bool IsEnterKey(uint8_t key) { return !Kit().ExtendedKey && key == kKeyEnter; }
bool IsEscKey(uint8_t key) { return !Kit().ExtendedKey && key == kKeyEsc; }

void ShowHelpLine(std::string_view text, int fore, int back) {
  FastWrite(0, platform::kScreenRows - 1, MakeAttr(fore, back), PadRight(text, platform::kScreenCols));
}

void MenuStep(int& selection, uint8_t& key, int col, int firstLine, int width, int count) {
  uint16_t shape = SaveCursorShape();
  HideCursor();
  if (selection > count || selection < 1) selection = 1;
  int line = firstLine + selection - 1;
  std::string item = ReadScreenText(col, line, width);
  DrawItem(col, line, item, Kit().BarColors);
  GotoXY(col, line);

  GetKey(key);

  if (Kit().ExtendedKey) {
    if (key == platform::kScanDown) ++selection;
    if (key == platform::kScanUp) --selection;
    if (key == platform::kScanHome) selection = 1;
    if (key == platform::kScanEnd) selection = count;
    // With 5 items, Down on 5 gives 6 and wraps to 1; Up on 1 gives 0 and wraps to 5.
    if (selection > count) selection = 1;
    if (selection < 1) selection = count;
  } else if (key == kKeyEsc) {
    selection = 0;
    RestoreCursorShape(shape);
  } else if (key == kKeyEnter) {
    RestoreCursorShape(shape);
  }
  // Still uses the old `line`, so the bar is taken off the item just left; the next MenuStep
  // highlights the new one.
  DrawItem(col, line, item, Kit().NormalColors);
  if (IsEnterKey(key)) GotoXY(col, firstLine + selection - 1);
}

void MenuSelect(int& selection, int col, int firstLine, int width, int count) {
  uint8_t key = kNoKey;
  do {
    MenuStep(selection, key, col, firstLine, width, count);
  } while (!IsEnterKey(key) && !IsEscKey(key));
}
