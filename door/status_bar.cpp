#include "door/status_bar.h"

#include "door/door_console.h"
#include "door/door_session.h"
#include "door/dos_shell.h"
#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "door/sysop_chat.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"

namespace {

const char* TrueFalse(bool flag) { return flag ? "TRUE" : "FALSE"; }

std::string Cut80(std::string text) {
  if (text.size() > 80) text.resize(80);
  return text;
}

// Appends the field to the text padded up to the column.
void Field(std::string& text, const std::string& field, int padTo) { text = PadRight(text + field, padTo); }

std::string NameTimeRow() {
  std::string row;
  Field(row, " Name: " + DoorSession().UserName, 40);
  Field(row, "Started: " + DoorSession().StartTime, 63);
  Field(row, " Time Left: " + std::to_string(DoorSession().TimeLeft), 80);
  return row;
}

// A caller whose terminal takes UTF-8 is marked on the bar; a CP437
// caller's bar is the same as ever.
bool CallerUtf8() { return DoorSession().Charset == CallerCharset::kUtf8; }
std::string CharsetFigure() { return CallerUtf8() ? " UTF-8" : ""; }
// The 16 blanks between the help key and the minutes on the one-line bar.
std::string CharsetGap() { return CallerUtf8() ? "    UTF-8       " : std::string(16, ' '); }

uint8_t StatusAttr() {
  return static_cast<uint8_t>((DoorSession().StatusBarFore & 15) + 16 * (DoorSession().StatusBarBack & 7));
}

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
  if (type >= 0 && type <= 2) DoorSession().BottomRow = static_cast<int16_t>(25 - type);
  if (type == 0) {
    DoorSession().SavedCursorPos = GetCursorPos();
    for (int row = DoorSession().BottomRow - 1; row <= 25; ++row)
      for (int col = 0; col < 80; ++col) platform::SetCell(col, row - 1, ' ', 0x07);
    SetCursorPos(DoorSession().SavedCursorPos);
  } else {
    // Room for a bar switched on below the text.
    while (WhereY() > DoorSession().BottomRow) {
      int col = WhereX();
      int row = WhereY();
      ScrollUp(0, 0, 79, 24, 0x01);
      GotoXY(col, row - 1);
    }
  }
  DrawStatusBar(DoorSession().StatusBarType);
}

}  // namespace

int StatusBarRows(int16_t type, int rows[2], std::string texts[2]) {
  std::string timeText, dateText;
  GetClockTexts(timeText, dateText);
  std::string baud = std::to_string(DoorSession().BaudRate);
  std::string row;
  switch (type) {
    case 1:
      Field(row, " " + DoorSession().UserName, 35);
      row += "ALT-F1 for HELP" + CharsetGap() + "Timeleft: " + std::to_string(DoorSession().TimeLeft) + " ";
      rows[0] = 25;
      texts[0] = Cut80(row);
      return 1;
    case 2:
      rows[0] = 24;
      texts[0] = Cut80(NameTimeRow());
      Field(row, "  Bps: " + baud + CharsetFigure(), 24);
      Field(row, "Date: " + dateText, 40);
      Field(row, "Current: " + timeText, 62);
      Field(row, "ALT-F1 for HELP", 80);
      rows[1] = 25;
      texts[1] = Cut80(row);
      return 2;
    case 3:
      rows[0] = 1;
      texts[0] = Cut80(NameTimeRow());
      Field(row, "  bps: " + baud, 16);
      Field(row, "Date :" + dateText, 40);
      Field(row, "Current: " + timeText, 62);
      Field(row, "  ALT-F1 for HELP", 80);
      rows[1] = 2;
      texts[1] = Cut80(row);
      return 2;
    case 4:
      rows[0] = 25;
      texts[0] =
          Cut80("  \030/\031 Mins    ALT: L=Local C=Chat D=DOS Shell S=Snoop B=Status Bar T=Twit User   ");
      return 1;
    case 10:
      Field(row, "  Bps: " + baud, 26);
      Field(row, "ComPort: " + std::to_string(DoorSession().ComPort), 51);
      Field(row, std::string("Local: ") + TrueFalse(DoorSession().LocalMode), 76);
      row += std::string("ExitProg: ") + TrueFalse(DoorSession().EndRequest);
      rows[0] = 24;
      texts[0] = Cut80(row);
      row.clear();
      Field(row, std::string(" Carrier Detect: ") + TrueFalse(CarrierDetected()), 26);
      rows[1] = 25;
      texts[1] = Cut80(PadRight(row, 80));
      return 2;
    default:
      return 0;
  }
}

void DrawStatusBar(int16_t type) {
  uint16_t shape = SaveCursorShape();
  SetCursorShape(255, 255);
  uint16_t position = GetCursorPos();
  switch (type) {
    case 0:
      DoorSession().BottomRow = 25;
      break;
    case 1:
      DoorSession().BottomRow = 24;
      break;
    case 2:
      DoorSession().BottomRow = 23;
      break;
    case 3:
      DoorSession().BottomRow = 25;
      break;
    case 10:
      DoorSession().BottomRow = 23;
      break;
    default:
      break;
  }
  int rows[2];
  std::string texts[2];
  int count = StatusBarRows(type, rows, texts);
  for (int i = 0; i < count; ++i) FastWrite(0, rows[i] - 1, StatusAttr(), texts[i]);
  SetCursorPos(position);
  RestoreCursorShape(shape);
}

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
