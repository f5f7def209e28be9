#include "door/door_console.h"

#include "door/caller_input.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "door/status_bar.h"
#include "platform/process/wait.h"
#include "platform/terminal/console.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/time_text.h"

namespace {

std::string* g_consoleCapture = nullptr;
std::string* g_callerCapture = nullptr;
void (*g_idleObserver)() = nullptr;

// Scrolling text stays above BottomRow: rows below it hold the status bar.
void KeepTextAboveStatusBar() {
  while (DoorSession.BottomRow >= 1 && WhereY() > DoorSession.BottomRow) {
    int col = WhereX();
    int row = WhereY();
    ScrollUp(0, 0, 79, DoorSession.BottomRow - 1, 0x01);
    GotoXY(col, row - 1);
  }
}

void SendToCaller(uint8_t ch) {
  if (SecondTick()) DoorSession.PaceCount = 0;
  // At most BaudRate / 10 + 1 characters leave in one clock second.
  if (DoorSession.PaceCount > DoorSession.BaudRate / 10.0) {
    while (!SecondTick()) DoorIdle();
    DoorSession.PaceCount = 0;
  }
  FossilTransmit(ch);
  if (g_callerCapture) g_callerCapture->push_back(static_cast<char>(ch));
  if (DoorSession.Snoop) DoorLocalWrite(std::string_view(reinterpret_cast<const char*>(&ch), 1));
  ++DoorSession.PaceCount;
}

}  // namespace

void DoorCaptureConsole(std::string* sink) { g_consoleCapture = sink; }
void DoorCaptureCaller(std::string* sink) { g_callerCapture = sink; }

void DoorLocalWrite(std::string_view bytes) {
  if (bytes.empty()) return;
  platform::LocalConsoleWrite(bytes);
  if (g_consoleCapture) g_consoleCapture->append(bytes);
}

void DoorLocalWriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  DoorLocalWrite(line);
}

void DoorStatusLine(std::string_view text) {
  std::string line = " \026";
  line += text;
  DoorLocalWriteLn(line);
}

int LocalCursorCol() { return WhereX(); }
int LocalCursorRow() { return WhereY(); }

void DoorIdle() {
  if (g_idleObserver) g_idleObserver();
  // A lone ESC from the caller becomes the Esc key after a short pause: the
  // wait ends in time for it.
  int64_t keyDue = DoorSession.LocalMode ? -1 : SettleCallerInput();
  platform::WaitForEvent(keyDue > 0 ? static_cast<int>(keyDue) : 1000);
}

void DoorSetIdleObserver(void (*observer)()) { g_idleObserver = observer; }

void DoorWrite(std::string_view text) {
  for (char c : text) {
    uint8_t ch = static_cast<uint8_t>(c);
    if (!DoorSession.LocalMode && CarrierDetected()) {
      SendToCaller(ch);
    } else if (DoorSession.LocalMode && DoorSession.Snoop) {
      DoorLocalWrite(std::string_view(&c, 1));
    } else {
      return;  // no carrier, or nobody to show it to: the rest is dropped
    }
    KeepTextAboveStatusBar();
  }
  // The local console has just cleared the screen, status bar included.
  if (text.find("\033[2J") != std::string_view::npos) DrawStatusBar(DoorSession.StatusBarType);
}

void DoorWriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  DoorWrite(line);
}

void DoorGotoXY(int col, int row) {
  if (DoorSession.Graphics != 1) return;
  DoorWrite("\033[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

int CenterPad(int length) {
  int room = 80 - length;
  return room >= 0 ? (room + 1) / 2 : -((-room + 1) / 2);
}

static void CenterStart(std::string_view text) {
  int pad = CenterPad(static_cast<int>(text.size()));
  if (DoorSession.Graphics == 1) {
    DoorGotoXY(pad, LocalCursorRow());
  } else if (pad > 0) {
    DoorWrite(std::string(pad, ' '));
  }
}

void DoorCenter(std::string_view text) {
  CenterStart(text);
  DoorWrite(text);
}

void DoorCenterLn(std::string_view text) {
  CenterStart(text);
  DoorWriteLn(text);
}

void DoorPressAnyKey() {
  if (DoorSession.EndRequest) return;
  if (DoorSession.Graphics == 1) DoorWrite("\033[0;37m");
  DoorWrite("Press Any Key to Continue: ");
  std::string date;
  GetClockTexts(DoorSession.ClockLast, date);
  DrawStatusBar(DoorSession.StatusBarType);
  uint8_t key = 0;
  for (;;) {
    key = 0;
    DoorReadKey(key);
    if (!DoorSession.LocalMode) FossilReadAnyKey(key);
    if (DoorSession.TimeLeft < 1) key = ' ';
    if (key > 1 || DoorSession.EndRequest) break;
    DoorIdle();
  }
  if (DoorSession.Graphics == 1) DoorWrite("\033[0m");
  if (!DoorSession.EndRequest) {
    std::string erase;
    for (int i = 0; i < 27; ++i) erase += "\b \b";
    DoorWrite(erase);
  }
}

void ClearLocalScreen() {
  platform::ClearScreenCells(platform::Screen().textAttr);
  platform::MoveCursor(0, 0);
}
