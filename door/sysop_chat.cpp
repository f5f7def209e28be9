#include "door/sysop_chat.h"

#include <algorithm>
#include <string>

#include "door/door_console.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "door/node_console.h"
#include "door/status_bar.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/time_text.h"

namespace {

constexpr uint8_t kNothing = 1;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr int kWrapAfterCol = 77;   // a character reaching column 78 wraps
constexpr int kWrapSearchCol = 50;  // a word starting left of this breaks where it is
constexpr size_t kLongestMovedWord = 40;
constexpr char kSysopColor[] = "\033[0;32m";
constexpr char kCallerColor[] = "\033[0;34m";

bool Ansi() { return DoorSession().Graphics == 1; }

bool ChatGoesOn() { return !DoorSession().EndRequest && DoorSession().TimeLeft >= 1; }

// Back, blank, the key itself (a backspace then steps back again), and a
// line feed after the carriage return of Enter.
void ShowKey(uint8_t key, const char* color) {
  if (key == kBackspace) DoorWrite("\b ");
  if (Ansi()) DoorWrite(color);
  DoorWrite(std::string(1, static_cast<char>(key)));
  if (key == kEnter) DoorWrite("\n");
}

// The sysop's key, or kNothing. `leave` is set by ALT-C, and when no local
// key can come any more (nobody is left to end the chat).
uint8_t SysopKey(bool& leave) {
  if (!platform::KeyPressed()) {
    if (NoLocalKeyCanCome()) leave = true;
    return kNothing;
  }
  uint8_t key = platform::ReadKeyByte();
  if (key != 0) return key;
  uint8_t scan = platform::ReadKeyByte();
  switch (scan) {
    case platform::kScanAltC:
      leave = true;
      return kNothing;
    case platform::kScanAltD:
    case platform::kScanAltS:
    case platform::kScanAltB:
    case platform::kScanUp:
    case platform::kScanDown:
    case platform::kScanAltF1:
      if (CurrentDoor().sysopKey) CurrentDoor().sysopKey(scan);
      return kNothing;
    case platform::kScanAltT:
      DoorSession().EndRequest = true;
      return platform::kScanAltT;  // shown like a typed character
    default:
      return kNothing;
  }
}

// The caller's character, or kNothing. A carrier found lost (by a read
// here, or by the output of either side) ends the chat and the session.
uint8_t CallersChatKey() {
  uint8_t key = kNothing;
  if (DoorSession().LocalMode) return key;
  if (CarrierDetected()) {
    FossilReadChar(key);
  } else {
    DoorSession().EndRequest = true;
  }
  return key;
}

// A word reaching column 78 moves to the next line when it started right
// of column 50; otherwise the line breaks where it is. The word is found on
// the local screen, stepping back over it.
void WrapAtTheMargin() {
  int endCol = LocalCursorCol();
  if (endCol <= kWrapAfterCol) return;
  std::string word;
  DoorWrite("\b");
  while (LocalCursorCol() > kWrapSearchCol && ReadCharAtCursor() != ' ') {
    if (word.size() < kLongestMovedWord) word.insert(word.begin(), static_cast<char>(ReadCharAtCursor()));
    int col = LocalCursorCol();
    DoorWrite("\b");
    if (LocalCursorCol() == col) return;  // the output went nowhere (line gone)
  }
  if (LocalCursorCol() <= kWrapSearchCol) {
    GotoXY(endCol, LocalCursorRow());
    DoorWrite("\n\r");
  } else {
    DoorWrite(std::string(endCol - LocalCursorCol() + 1, ' '));
    DoorWrite("\r\n");
    DoorWrite(word);
  }
}

void LeaveChat(const ChatScreenCapture& capture) {
  DoorWriteLn(std::string(Ansi() ? "\033[1;31m" : "") + "\n\r\nSYSOP exiting from chat mode at " + TimeStr() +
              ".");
  if (Ansi()) {
    DoorWrite("\033[0m\033[0;37m");
    RepaintCallerScreen(capture);
  }
  DrawStatusBar(DoorSession().StatusBarType);
}

// True when every cell from `col` to `last` (1-based) holds the same
// character and attribute as `col`.
bool SameToTheEnd(const ChatScreenCapture& capture, int row, int col, int last) {
  for (int c = col + 1; c <= last; ++c)
    if (capture.chars[row - 1][c - 1] != capture.chars[row - 1][col - 1] ||
        capture.attrs[row - 1][c - 1] != capture.attrs[row - 1][col - 1])
      return false;
  return true;
}

}  // namespace

void CaptureLocalScreen(ChatScreenCapture& capture) {
  capture.cursorCol = WhereX();
  capture.cursorRow = WhereY();
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int col = 1; col <= platform::kScreenCols; ++col) {
      platform::ScreenCell cell =
          row <= DoorSession().BottomRow ? platform::GetCell(col - 1, row - 1) : platform::ScreenCell{};
      capture.chars[row - 1][col - 1] = cell.ch;
      capture.attrs[row - 1][col - 1] = cell.attr;
    }
  }
}

void RepaintCallerScreen(const ChatScreenCapture& capture) {
  // The chat may have written below the rows painted back: the caller's
  // terminal scrolls at its own last row, which may lie far below the
  // local screen's BottomRow. A clear screen takes those lines away.
  DoorWrite("\033[2J");
  DoorGotoXY(1, 1);
  DoorWrite("\033[0m");
  int fore = -1, back = -1;  // not set
  int bottom = std::clamp<int>(DoorSession().BottomRow, 1, platform::kScreenRows);
  for (int row = 1; row <= bottom; ++row) {
    // The last cell of the last row is never written: the caller's screen
    // would scroll. So a blank run there need only reach column 79.
    int lastPainted = row == bottom ? 79 : 80;
    for (int col = 1; col <= 80; ++col) {
      uint8_t ch = capture.chars[row - 1][col - 1];
      uint8_t attr = capture.attrs[row - 1][col - 1];
      std::string out;
      if ((attr & 15) != fore) {
        fore = attr & 15;
        out += DoorSession().AnsiFore[fore];
        back = -1;  // the foreground sequences reset the background
      }
      if (((attr >> 4) & 7) != back) {
        back = (attr >> 4) & 7;
        out += DoorSession().AnsiBack[back];
      }
      bool blink = (attr & 0x80) != 0;
      if (blink) out += "\033[5m";
      if (col <= lastPainted) out += static_cast<char>(ch);
      if (blink) {
        out += "\033[0m";
        fore = back = -1;
      }
      DoorWrite(out);
      if (col < 80 && ch == ' ' && SameToTheEnd(capture, row, col, lastPainted)) {
        if (row == bottom) {
          DoorWrite("\033[K");
        } else {
          DoorWriteLn("\033[K");
        }
        break;
      }
    }
    // Catch up when a row did not bring the cursor to the next one. Only
    // the mirrored local screen tells, so not while snoop is off.
    while (DoorSession().Snoop && LocalCursorRow() < row + 1 && row + 1 < bottom) {
      int before = LocalCursorRow();
      DoorWriteLn("");
      if (LocalCursorRow() == before) break;
    }
  }
  DoorGotoXY(capture.cursorCol, capture.cursorRow);
}

void SysopChat() {
  NodeActivityScope activity("chat");
  ChatScreenCapture capture{};
  const bool headerShown = DoorSession().HeaderShown;  // painted back with the screen
  if (Ansi()) {
    CaptureLocalScreen(capture);
    DoorWrite("\033[2J\033[1;31m");
    DrawStatusBar(DoorSession().StatusBarType);
  }
  DoorWriteLn("");
  DoorWrite("SYSOP has entered chat mode at " + TimeStr() + "...");
  DoorLocalWrite(" [Press ALT-C to exit chat]");
  DoorWriteLn("");
  DoorWriteLn("\r\n");
  while (ChatGoesOn()) {
    bool leave = false;
    uint8_t sysop = SysopKey(leave);
    if (leave) {
      LeaveChat(capture);
      DoorSession().HeaderShown = headerShown;
      return;
    }
    if (sysop != kNothing) ShowKey(sysop, kSysopColor);
    uint8_t caller = CallersChatKey();
    if (caller > kNothing) ShowKey(caller, kCallerColor);
    WrapAtTheMargin();
    // No watch step runs in chat; a request to end the program still ends it.
    if (platform::TerminationSignal() != 0) DoorSession().EndRequest = true;
    if (sysop == kNothing && caller <= kNothing && ChatGoesOn()) DoorIdle();
  }
}
