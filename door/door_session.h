// The door kit's one session record. There is exactly one session per
// process, held in the program's DoorContext (door/door_context.h); the game
// and every module of the kit read and write it directly.
#pragma once

#include <cstdint>
#include <string>

#include "door/caller_charset.h"

// The kinds of line the caller can be on: the serial device of the port, an
// inherited serial descriptor, an inherited socket, standard I/O, or an
// inherited socket an rlogin client connects on.
enum class CallerLine { kSerialPort, kSerialHandle, kSocket, kStdio, kRlogin };

struct DoorSessionRec {
  std::string UserName;     // the caller's name (at most 255 characters)
  int32_t BaudRate = 0;     // connection speed in bits per second
  int16_t ComPort = 0;      // 1 = COM1; 0 = local
  int16_t TimeLeft = 100;   // minutes the caller has left
  uint8_t PageLength = 23;  // lines per page of a display file
  int16_t NodeNumber = 0;
  bool EndRequest = false;                        // the session must end
  bool LocalMode = false;                         // no serial link: local keyboard and screen only
  bool Snoop = true;                              // mirror the caller's output locally
  uint8_t Graphics = 0;                           // 1 = ANSI, 0 = plain text
  CallerCharset Charset = CallerCharset::kCp437;  // what the caller's terminal takes
  std::string StartTime;                          // HH:MM at kit start
  bool FossilEnabled = true;                      // initialise, set and release the line
  int16_t IdleMinutes = 0;                        // minute ticks since the last key
  int16_t StatusBarType = 0;
  int16_t AltStatusBarType = 0;
  int16_t BottomRow = 23;       // last local row scrolling text may use
  uint16_t SavedCursorPos = 0;  // column low byte, row high byte
  uint16_t SavedCursorShape = 0;
  uint8_t InputFore = 15, InputBack = 1;  // the input field's colours
  bool ShowTimeCorner = false;
  // The header line with "Timeleft:" is on the caller's screen: set when
  // the game draws it, cleared by every screen clear. The minute tick
  // writes the minutes there only then.
  bool HeaderShown = false;
  bool LocalKeyFlag = false;
  uint8_t StatusBarFore = 0, StatusBarBack = 7;
  std::string AnsiFore[16];
  std::string AnsiBack[8];
  int16_t PaceCount = 0;  // characters sent since the clock second changed
  bool Unpaced = false;   // the drop file gave no speed: output is not paced
  std::string ClockNow, ClockLast;
  std::string LineBuffer;  // shared scratch line
};

// The session record of the door kit state in use (door/door_context.cpp).
DoorSessionRec& DoorSession();

// The ANSI sequences for the PC colour numbers (foreground 0-15, background 0-7).
extern const char* const kAnsiForeTable[16];
extern const char* const kAnsiBackTable[8];

// The page length a count of the caller's screen lines gives (a drop
// file's, an rlogin client's window rows): its low byte, as the DOS door
// took it, and 24 for none (0 or less, or a multiple of 256).
uint8_t PageLengthOfLines(int64_t lines);
