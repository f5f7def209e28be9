/*
 * Shows help in a window over the running screen. HelpSystem saves the screen and cursor shape,
 * lets RunHelpMenu choose, then runs RunViewer on the file or ShowMissingFile if it cannot be
 * opened, and restores what it saved. The viewer keeps the number of its top record; single steps
 * scroll the window and draw one new line, while jumps redraw the page.
 */
#include "screenkit/help_system.h"

#include <algorithm>
#include <string_view>

#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "platform/terminal/keyboard.h"
#include "screenkit/help_file.h"
#include "screenkit/kit_state.h"
#include "screenkit/menus.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"
#include "screenkit/time_text.h"
#include "screenkit/tones.h"

namespace {

// The help window: frame at columns 4-76, lines 2-24. It is saved over all
// of lines 2-25, so that the help line it writes across line 25 goes too.
constexpr int kPageLines = 20;
constexpr int kFirstTextLine = 3;
constexpr int kTextCol = 5;
constexpr int kBarCol = 75;
// DrawScrollBar fills length + 1 cells, so 19 gives a bar of 20 cells beside the 20 text lines.
constexpr int kBarLength = kPageLines - 1;
constexpr int kMissingFileSeconds = 4;

const char* const kMenuHelp[] = {
    " Read the help screen for the menu you are currently at",
    " Read the general help screen for all input prompt types",
    " Exit the help system and return to the program",
};

void WriteAt(int col, int line, std::string_view text) {
  GotoXY(col, line);
  WriteText(text);
}

// "[", the title in the accent colours, "]" on a box's top line.
void WriteBoxTitle(int col, int line, std::string_view title) {
  SetColors(Kit().NormalColors);
  WriteAt(col, line, "[");
  SetColors(Kit().AccentColors);
  WriteText(title);
  SetColors(Kit().NormalColors);
  WriteText("]");
}

// The help menu; the chosen item (1-3), or 0 after Esc.
int RunHelpMenu() {
  DrawBox(19, 5, 35, 9, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteBoxTitle(20, 5, " Help on: ");
  WriteAt(21, 6, "Current Area");
  WriteAt(21, 7, "Input Prompts");
  WriteAt(21, 8, "EXIT HELP");
  int selection = 1;
  uint8_t key = kNoKey;
  bool enter = false;
  do {
    // The clamp keeps the table index within 0 to 2 whatever selection holds.
    ShowHelpLine(kMenuHelp[std::clamp(selection, 1, 3) - 1], Kit().NormalColors.fore,
                 Kit().NormalColors.back);
    MenuStep(selection, key, 20, 6, 15, 3);
    // The key value alone is compared, so F9, PgUp and PgDn (same codes as
    // C, I and Q) act as those letters.
    enter = IsEnterKey(key);
    if (key == 'C') selection = 1;
    if (key == 'I') selection = 2;
    if (key == 'Q' || key == 'E') selection = 3;
    if (key == 'C' || key == 'I' || key == 'Q' || key == 'E') enter = true;
  } while (!enter && !IsEscKey(key));
  SetColors(Kit().NormalColors);
  // Clears the menu from the window, since the viewer or the missing-file notice is drawn in the
  // same place.
  for (int line = 5; line <= 10; ++line) WriteAt(19, line, std::string(33, ' '));
  return enter ? selection : 0;
}

void ShowMissingFile(const std::string& name) {
  WriteAt(11, 4, "Sorry, help file was not found in current directory!");
  WriteAt(11, 6, "No help is available without the file " + name + ".");
  ErrorBeep();
  // Three to four seconds without reading keys; keys typed meanwhile stay
  // unread and do not end the waits.
  for (int seen = 0; seen < kMissingFileSeconds;) {
    if (SecondTick()) {
      ++seen;
    } else {
      platform::WaitForEvent(platform::MillisToNextSecond());
    }
  }
}

// The page shows records top to top + 19. Since top starts at 1, record 0 is not shown.
struct Viewer {
  HelpFileRec& file;
  int32_t last;  // number of the last text record
  int32_t top = 1;
};

void DrawRecord(Viewer& viewer, int32_t record, int line) {
  // A record past the last one is drawn as blanks, and the padding to full width wipes what the
  // line held before.
  std::string text = record <= viewer.last ? ReadHelpLine(viewer.file, record) : std::string();
  FastWrite(kTextCol - 1, line - 1, AttrOf(Kit().NormalColors), PadRight(text, kHelpLineWidth));
}

void DrawPage(Viewer& viewer) {
  for (int i = 0; i < kPageLines; ++i) DrawRecord(viewer, viewer.top + i, kFirstTextLine + i);
}

void LineDown(Viewer& viewer) {
  // Stops once the last record is on the page: with last = 50, top can reach 31, which shows
  // records 31 to 50.
  if (viewer.top + kPageLines > viewer.last) return;
  ++viewer.top;
  // The region is 0-based and takes in the scroll bar's column, so the bar moves with the text;
  // RunViewer draws it again before its next key.
  ScrollUp(kTextCol - 1, kFirstTextLine - 1, kBarCol - 1, kFirstTextLine + kPageLines - 2,
           AttrOf(Kit().NormalColors));
  DrawRecord(viewer, viewer.top + kPageLines - 1, kFirstTextLine + kPageLines - 1);
}

void LineUp(Viewer& viewer) {
  if (viewer.top <= 1) return;
  --viewer.top;
  ScrollDown(kTextCol - 1, kFirstTextLine - 1, kBarCol - 1, kFirstTextLine + kPageLines - 2,
             AttrOf(Kit().NormalColors));
  DrawRecord(viewer, viewer.top, kFirstTextLine);
}

void RunViewer(HelpFileRec& file) {
  // Record 0 holds no text, so the last number is one less than the count; an empty file gives 0
  // and a blank page.
  Viewer viewer{file, std::max(file.records - 1, 0)};
  SetColors(Kit().ScrollBarColors);
  WriteAt(5, 23, " \x18\x19 = Up/Dn  PgUp/Pg = Up/Dn  [HOME]/[END] = Top/End of File  [ESC]/Q  ");
  SetColors(Kit().NormalColors);
  DrawPage(viewer);
  for (;;) {
    // The position is the bottom line's record, not the top one's, so the mark reaches the end of
    // the track when the last record is shown.
    DrawScrollBar(kBarCol, kFirstTextLine, kBarLength, viewer.top + kPageLines - 1, viewer.last);
    // Keys straight from the keyboard: no clock line, saver or F1 here.
    uint8_t key = platform::ReadKeyByte();
    Kit().ExtendedKey = key == 0;
    if (Kit().ExtendedKey) key = platform::ReadKeyByte();
    bool extended = Kit().ExtendedKey;
    if (key == platform::kScanDown || key == kKeyEnter || key == kKeyTab) {
      LineDown(viewer);
    } else if (key == platform::kScanUp || key == kKeyShiftTab) {
      LineUp(viewer);
    } else if (extended && key == platform::kScanPgDn) {
      // Twenty single steps, so LineDown's own limit stops the page at the end: with last = 50,
      // top 20 goes to 31, not 40.
      for (int i = 0; i < kPageLines; ++i) LineDown(viewer);
    } else if (extended && key == platform::kScanPgUp) {
      for (int i = 0; i < kPageLines; ++i) LineUp(viewer);
    } else if (extended && key == platform::kScanHome) {
      viewer.top = 1;
      DrawPage(viewer);
    } else if (extended && key == platform::kScanEnd) {
      // With last = 50 the top becomes 31; with last = 10 the result would be negative, so it is
      // held at 1.
      viewer.top = std::max(1, viewer.last - (kPageLines - 1));
      DrawPage(viewer);
    } else if (!extended && (key == kKeyEsc || key == 'q' || key == 'Q')) {
      return;
    }
  }
}

}  // namespace

std::string HelpFileName(const std::string& topic) { return ProperName(topic + ".HLP"); }

void DrawScrollBar(int col, int topLine, int length, int32_t position, int32_t total) {
  uint8_t attr = AttrOf(Kit().ScrollBarColors);
  FastWrite(col - 1, topLine - 1, attr, "\x1E");
  for (int i = 1; i < length; ++i) FastWrite(col - 1, topLine - 1 + i, attr, "\xB0");
  FastWrite(col - 1, topLine - 1 + length, attr, "\x1F");
  // The last track cell is kept for a position at the end; the formula below gives at most length
  // - 2.
  int mark = length - 1;
  // With length 19, position 20 and total 100, 17 x 20 / 100 is 3.4, cut to 3, so the mark is at
  // 4. The product is formed in double, so large record numbers do not overflow.
  if (total > 0 && position < total)
    mark = static_cast<int>(static_cast<double>(length - 2) * std::max<int32_t>(position, 0) / total) + 1;
  FastWrite(col - 1, topLine - 1 + mark, attr, "\x08");
}

void HelpSystem(const std::string& topic) {
  // Checked before anything is saved or drawn, so a refused call leaves the screen as it was.
  if (WindowDepth() >= kWindowStackSize) return;
  std::string name = HelpFileName(topic);
  SaveWindow(1, 2, 80, 25);
  // Saved before HideCursor, or the hidden shape would be the one restored at the end.
  uint16_t shape = SaveCursorShape();
  HideCursor();
  DrawBox(4, 2, 76, 24, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteBoxTitle(6, 2, " Help System ");

  int selection = RunHelpMenu();
  // Only the file name differs between the first two choices; EXIT HELP and Esc skip the viewer
  // and go straight to the restore.
  if (selection == 2) name = "0.hlp";
  if (selection == 1 || selection == 2) {
    HelpFileRec file;
    if (OpenHelpFile(name, file)) {
      RunViewer(file);
    } else {
      ShowMissingFile(name);
    }
  }
  // Uses the same rectangle as SaveWindow above; every choice passes here, so the two calls stay
  // paired.
  RestoreWindow(1, 2, 80, 25);
  RestoreCursorShape(shape);
}
