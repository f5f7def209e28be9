/*
 * Maps one extended local key to its action and to the value left in the key cell. DoorSysopKey
 * either calls another screen or changes fields of DoorSession(). The snoop and status bar toggles
 * keep there what they need to undo themselves at the next press.
 */
#include "door/sysop_keys.h"

#include <utility>

#include "door/door_console.h"
#include "door/door_session.h"
#include "door/dos_shell.h"
#include "door/status_bar.h"
#include "door/sysop_chat.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/screen_primitives.h"

namespace {

// The cursor shape is saved before it is changed, because the next press restores that saved shape
// when it turns snoop back on.
void SnoopKey() {
  if (DoorSession().Snoop) {
    DoorSession().SavedCursorShape = SaveCursorShape();
    SetCursorShape(255, 255);
    DoorSession().Snoop = false;
    platform::Screen().textAttr &= 0x0F;  // black background
    ClearLocalScreen();
    DrawStatusBar(DoorSession().StatusBarType);
  } else {
    RestoreCursorShape(DoorSession().SavedCursorShape);
    DoorSession().Snoop = true;
  }
}

void SwapStatusBar() {
  std::swap(DoorSession().StatusBarType, DoorSession().AltStatusBarType);
  int16_t type = DoorSession().StatusBarType;
  // Type 0 leaves 25 text rows, type 1 leaves 24 and type 2 leaves 23; another type leaves
  // BottomRow as it was.
  if (type >= 0 && type <= 2) DoorSession().BottomRow = static_cast<int16_t>(25 - type);
  if (type == 0) {
    DoorSession().SavedCursorPos = GetCursorPos();
    for (int row = DoorSession().BottomRow - 1; row <= 25; ++row)
      for (int col = 0; col < 80; ++col) platform::SetCell(col, row - 1, ' ', 0x07);
    SetCursorPos(DoorSession().SavedCursorPos);
  } else {
    // Room for a bar switched on below the text.
    while (WhereY() > DoorSession().BottomRow) {
      // Each turn takes the cursor up one row with the scroll, so a cursor on row 25 with
      // BottomRow 23 needs two turns.
      int col = WhereX();
      int row = WhereY();
      ScrollUp(0, 0, 79, 24, 0x01);
      GotoXY(col, row - 1);
    }
  }
  DrawStatusBar(DoorSession().StatusBarType);
}

}  // namespace

uint8_t DoorSysopKey(uint8_t scanCode) {
  switch (scanCode) {
    case platform::kScanAltC:
      if (DoorSession().Graphics == 1) DoorWrite("\033[0m");  // plain callers get no escapes
      SysopChat();
      return 1;
    case platform::kScanAltD:
      DosShell();
      return 1;
    case platform::kScanAltT:
      DoorSession().EndRequest = true;
      return platform::kScanAltT;
    case platform::kScanAltF1:
      DrawStatusBar(4);
      return 1;
    case platform::kScanAltS:
      SnoopKey();
      return 1;
    case platform::kScanAltB:
      SwapStatusBar();
      return 1;
    case platform::kScanUp:
      ++DoorSession().TimeLeft;
      DrawStatusBar(DoorSession().StatusBarType);
      return 1;
    case platform::kScanDown:
      --DoorSession().TimeLeft;
      DrawStatusBar(DoorSession().StatusBarType);
      return 1;
    case platform::kScanAltL:
      DoorSession().LocalKeyFlag = true;
      return platform::kScanAltL;
    default:
      return 1;
  }
}
