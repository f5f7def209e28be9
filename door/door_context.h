// Everything the door kit keeps for one session: the session record that
// the game and every module of the kit read and write, and what the kit's
// modules remember between calls. frothwit's main creates one and hands it
// to UseDoor before the kit starts; each test fixture makes a fresh one, so
// nothing of one session reaches the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/caller_charset.h"
#include "door/caller_keys.h"
#include "door/door_session.h"

// The line FossilInit opens, as the switches or the drop file chose it.
struct LineChoiceRec {
  CallerLine line = CallerLine::kSerialPort;
  int handle = -1;
  bool rawSocket = false;        // the socket carries the caller's bytes as they are (no telnet)
  bool bySwitch = false;         // a switch chose it: the drop file's choice does not count
  bool failureReported = false;  // the line's own failure has been told
  bool unpaced = false;          // a line with no modem behind it, and /PACE not given
};

// Where the local mirror of the caller's text stands: inside an escape
// sequence (and how far) or not.
struct LocalMirrorState {
  bool inEscape = false;
  int escapeLength = 0;
};

struct DoorContext {
  DoorSessionRec DoorSession;
  // The command line split up (at most 30 of each kept).
  std::vector<std::string> switches;         // upper case, without the "/"
  std::vector<std::string> switchesAsTyped;  // the same, as typed
  std::vector<std::string> plainParams;
  std::vector<std::string> unknownSwitches;  // as typed, prefix and all
  // The closing banner's lines for each kind of caller.
  std::vector<std::string> bannerAnsi, bannerPlain;
  LineChoiceRec lineChoice;
  LocalMirrorState localMirror;
  CallerKeyReader callerKeys;      // the caller's bytes on their way to keys
  bool callerInputLeft = false;    // a reader stopped with input still coming: the next wait is skipped
  int rloginRowsSeen = 0;          // the rlogin client's window rows the page length follows (0: none yet)
  int64_t paceCreditMilli = 0;     // the pacing's credit, in thousandths of a character
  int64_t paceCreditAtMs = -1;     // when it was last brought up to date (-1: never)
  CallerOutputState callerOutput;  // the conversion of the door's text for the caller's line
  std::string callerLineBytes;     // kept between calls: no allocation per character
  // The DOS shell's space: the bytes held while a shell runs, and whether
  // that space counts as held.
  int32_t SwapSize = 0;
  bool swapHeld = false;
  // Observers and copies a test or a benchmark asks for (none by default).
  std::string* consoleCapture = nullptr;
  std::string* callerCapture = nullptr;
  void (*idleObserver)() = nullptr;
  // What an extended local key does (DoorSysopKey, door/sysop_keys.h, set
  // by the program): returns what the key cell holds afterwards. None: the
  // key is passed over (the cell holds 1).
  uint8_t (*sysopKey)(uint8_t scanCode) = nullptr;
  void (*lockTryObserver)(int foundTries) = nullptr;
  // This node's place at the head of the machine's line for LOCK.FW, held
  // from taking the lock to letting it go (-1: none).
  int lockLineFd = -1;
};

// Makes `door` the program's door kit state (nullptr: none). The object
// must outlive every kit call made while it is in use.
void UseDoor(DoorContext* door);
// The door kit state in use; using the kit with none in use is a
// programming error and stops the program with a message.
DoorContext& CurrentDoor();
