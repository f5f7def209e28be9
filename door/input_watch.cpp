/*
 * Polls the keyboard, the caller's line and the clock, and reduces them to one key cell and the
 * session's EndRequest flag. DoorReadKey does one such step; CONTROL_INPUT and DoorPressAnyKey
 * repeat it, then ask the fossil link for a remote byte and idle when neither side gave a key. The
 * counters TimeLeft and IdleMinutes live in DoorSession() and move only when the clock text
 * changes between steps. EndRequest only makes the loops here return, so their callers have to
 * test it.
 */
#include "door/input_watch.h"

#include "door/door_console.h"
#include "door/door_context.h"
#include "door/door_exit.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "door/node_console.h"
#include "door/status_bar.h"
#include "platform/process/clock.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/time_text.h"

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kCtrlC = 3;
constexpr char kFieldShade = '\260';

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The minutes left at row 1, column 71 of an ANSI caller's screen.
void ShowTimeCorner() {
  // The corner is drawn while the caller may be typing, so the cursor and the input colours are
  // put back afterwards. The erase to end of line removes the old digit when 10 becomes 9.
  int col = LocalCursorCol();
  int row = LocalCursorRow();
  DoorGotoXY(71, 1);
  DoorWrite("\033[1;37m\033[44m" + std::to_string(DoorSession().TimeLeft) + "\033[K");
  DoorGotoXY(col, row);
  DoorWrite(DoorSession().AnsiFore[DoorSession().InputFore & 15] +
            DoorSession().AnsiBack[DoorSession().InputBack & 7]);
}

// Takes off one minute per changed clock text, however far the clock moved since the last step.
void MinuteTick() {
  --DoorSession().TimeLeft;
  if (DoorSession().Graphics == 1 && DoorSession().ShowTimeCorner && DoorSession().HeaderShown)
    ShowTimeCorner();
  if (DoorSession().TimeLeft < 1) DoorSession().EndRequest = true;
  ++DoorSession().IdleMinutes;
  DrawStatusBar(DoorSession().StatusBarType);
}

bool LineGone() { return !DoorSession().LocalMode && !CarrierDetected(); }

// In local mode the keyboard is the caller: with no terminal left and no
// scripted keys to come, nothing can ever be typed again.
bool LocalKeyboardGone() { return DoorSession().LocalMode && NoLocalKeyCanCome(); }

// The warning blinks: shown for two clock seconds, then erased.
void InactivityWarning() {
  DoorWrite("2 minute until inactivity logoff");
  SecondTick();
  int ticks = 0;
  while (ticks < 2 && !LineGone() && platform::TerminationSignal() == 0) {
    if (SecondTick()) {
      ++ticks;
    } else {
      DoorIdle();
    }
  }
  // 32 is the length of the warning text; each piece steps back, blanks one cell and steps back
  // again.
  DoorWrite(Repeat("\b \b", 32));
}

}  // namespace

bool NoLocalKeyCanCome() {
  // Keys still waiting count even after the keyboard has closed, so they are used up before the
  // session ends.
  return platform::KeyboardDescriptor() < 0 && platform::NextScriptedKeyDue() < 0 &&
         !platform::KeyPressed() && !NodeConsoleWatched();
}

void DoorReadKey(uint8_t& keyCell) {
  std::string date;
  GetClockTexts(DoorSession().ClockNow, date);
  // Code that must not be charged for a minute refreshes ClockLast itself, as DoorPressAnyKey does
  // before its loop.
  if (DoorSession().ClockNow != DoorSession().ClockLast) MinuteTick();
  DoorSession().ClockLast = DoorSession().ClockNow;

  // 1 stands for no key, because 0 is the first byte of a two-byte extended key.
  keyCell = 1;
  if (platform::KeyPressed()) {
    keyCell = platform::ReadKeyByte();
    DoorSession().IdleMinutes = 0;
  }
  // The kick request of the console socket queues the bytes 0 and 20, so 20 arrives here as the
  // scan code. With no handler set, the key is dropped.
  if (keyCell == 0) {
    uint8_t scan = platform::ReadKeyByte();
    keyCell = CurrentDoor().sysopKey ? CurrentDoor().sysopKey(scan) : 1;
  } else if (keyCell == kCtrlC && DoorSession().LocalMode) {
    // In a local game the keyboard is the player's, and the terminal takes
    // no signal keys: Ctrl-C ends the game as ALT-T does, through the end
    // steps (the player saved, the terminal given back).
    DoorSession().EndRequest = true;
    keyCell = 1;
  }

  if (LineGone()) {
    if (!FossilLineFailed()) DoorLocalWriteLn("Carrier Lost...");
    DoorSession().EndRequest = true;
  }
  // A SIGTERM, SIGHUP or SIGINT ends the session as a lost carrier does:
  // through the end steps.
  if (platform::TerminationSignal() != 0 || (keyCell <= 1 && LocalKeyboardGone()))
    DoorSession().EndRequest = true;
  // Repeats on every step while the count is 3, holding the loop during each showing.
  if (DoorSession().IdleMinutes == 3) InactivityWarning();
  if (DoorSession().IdleMinutes == 5) {
    DoorSession().EndRequest = true;
    DoorWriteLn("\r\nExiting door due to inactivity...\r\n");
  }
  if (DoorSession().TimeLeft < 1) DoorSession().EndRequest = true;
}

void CONTROL_INPUT(std::string& line, int16_t length) {
  DoorSession().IdleMinutes = 0;
  DrawStatusBar(DoorSession().StatusBarType);
  if (length >= 80) {
    ClearLocalScreen();
    DoorLocalWriteLn("A length of more than 79 was passed to CONTROL_INPUT in DOOR");
    DoorLocalWriteLn("Contact Ostrand Software immediately!");
    DoorFatalExit(1);
  }
  // A negative count would become a huge size in the string constructor below.
  if (length < 0) length = 0;
  if (DoorSession().Graphics == 1)
    DoorWrite(DoorSession().AnsiFore[DoorSession().InputFore & 15] +
              DoorSession().AnsiBack[DoorSession().InputBack & 7]);
  // With length 5 and "AB" in line, the caller sees AB and three shaded cells, the cursor on the
  // third.
  DoorWrite(std::string(length, kFieldShade) + std::string(length, '\b'));
  DoorWrite(line);
  for (;;) {
    uint8_t key = 1;
    for (;;) {
      DoorReadKey(key);
      if (!DoorSession().LocalMode && CarrierDetected()) FossilReadChar(key);
      if (key > 1 || DoorSession().EndRequest) break;
      DoorIdle();
      key = 1;
    }
    if (key == kBackspace) {
      if (!line.empty()) {
        DoorWrite("\b\260\b");
        line.pop_back();
      }
      key = 1;
    } else if (key > 1 && key != kEnter && line.size() < static_cast<size_t>(length)) {
      std::string typed(1, static_cast<char>(key));
      DoorWrite(typed);
      line += typed;
    }
    // Everything typed is dropped, including a scan code a sysop key left in the cell and the code
    // above appended.
    if (DoorSession().LocalKeyFlag) {
      key = kEnter;
      line.clear();
    }
    // On EndRequest the text typed so far stays in line, just as after Enter.
    if (key == kEnter || DoorSession().EndRequest) {
      DoorWriteLn(DoorSession().Graphics == 1 ? "\033[0m" : "");
      return;
    }
  }
}

void DoorPressAnyKey() {
  if (DoorSession().EndRequest) return;
  if (DoorSession().Graphics == 1) DoorWrite("\033[0;37m");
  DoorWrite("Press Any Key to Continue: ");
  std::string date;
  GetClockTexts(DoorSession().ClockLast, date);
  DrawStatusBar(DoorSession().StatusBarType);
  uint8_t key = 0;
  for (;;) {
    key = 0;
    DoorReadKey(key);
    if (!DoorSession().LocalMode) FossilReadAnyKey(key);
    if (DoorSession().TimeLeft < 1) key = ' ';
    if (key > 1 || DoorSession().EndRequest) break;
    DoorIdle();
  }
  if (DoorSession().Graphics == 1) DoorWrite("\033[0m");
  if (!DoorSession().EndRequest) {
    std::string erase;
    // 27 is the length of the prompt, its last blank included.
    for (int i = 0; i < 27; ++i) erase += "\b \b";
    DoorWrite(erase);
  }
}
