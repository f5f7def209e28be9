/*
 * Turns the command line into a ready caller session, or into the exit code the program must end
 * with. DoorStart picks one of three sources, the local login, an rlogin call or a drop file, and
 * each of them fills the shared DoorSession record. A remote session then gets its line opened and
 * its carrier checked before the node console opens and the character set is chosen.
 * DoorInitSession replaces that whole record, so it has to run before DoorStart, whose results it
 * would otherwise wipe out.
 */
#include "door/door_start.h"

#include <cstdint>

#include "common/sysop_log.h"
#include "common/val.h"
#include "door/caller_input.h"
#include "door/caller_output.h"
#include "door/charset_probe.h"
#include "door/clock_texts.h"
#include "door/command_line.h"
#include "door/door_console.h"
#include "door/door_exit.h"
#include "door/door_session.h"
#include "door/drop_file.h"
#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "door/node_console.h"
#include "door/rlogin_login.h"
#include "door/status_bar.h"
#include "platform/process/unix_socket.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "screenkit/tones.h"

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
// Terminals differ in which code their erase key sends, 8 or 127, so ReadLocalLine takes both.
constexpr uint8_t kDelete = 127;
constexpr uint8_t kCtrlC = 3;

// A node number must be a whole decimal 16-bit number.
bool ReadNodeNumber(const std::string& text, int16_t& node) {
  int32_t value = 0;
  // The range is tested on the 32-bit value before the cast: 40000 parses but is above 32767, so
  // it is refused and `node` keeps its old value.
  if (common::Val(text, value) != 0 || value < INT16_MIN || value > INT16_MAX) return false;
  node = static_cast<int16_t>(value);
  return true;
}

void ApplySwitches() {
  if (SwitchGiven("NS")) {
    DoorSession().Snoop = false;
    DoorStatusLine(" SYSOP snoop toggled off from command line.");
  }
  if (SwitchGiven("NB")) {
    // The old type is kept before it is zeroed; the other order would store 0 in both fields.
    DoorSession().AltStatusBarType = DoorSession().StatusBarType;
    DoorSession().StatusBarType = 0;
    DrawStatusBar(0);
    DoorStatusLine(" Status bar toggled off from command line.");
  }
  if (SwitchGiven("F")) {
    DoorSession().FossilEnabled = true;
    DoorStatusLine(" Fossil will be initialized.");
  }
}

}  // namespace

// When EndRequest ends the loop, whatever was typed so far is still returned, so callers must test
// the flag and not the text.
std::string ReadLocalLine(size_t maxLength) {
  std::string line;
  for (;;) {
    // A termination signal, or a local keyboard that is gone (standard
    // input at its end): the session cannot begin.
    if (platform::TerminationSignal() != 0 || NoLocalKeyCanCome()) {
      DoorSession().EndRequest = true;
      break;
    }
    // Polling instead of a blocking read lets the loop come back to the termination test above
    // while nobody types.
    if (!platform::KeyPressed()) {
      DoorIdle();
      continue;
    }
    uint8_t key = platform::ReadKeyByte();
    if (key == 0) {
      platform::ReadKeyByte();  // an extended key has no place in a typed line
      continue;
    }
    if (key == kEnter) break;
    if (key == kCtrlC) {  // the local player leaves, as from the game itself
      DoorSession().EndRequest = true;
      break;
    }
    if (key == kBackspace || key == kDelete) {
      // On an empty line nothing is echoed, so erasing can't eat into the prompt.
      if (!line.empty()) {
        line.pop_back();
        DoorLocalWrite("\b \b");
      }
    } else if (key >= 32 && line.size() < maxLength) {
      line.push_back(static_cast<char>(key));
      DoorLocalWrite(std::string(1, static_cast<char>(key)));
    }
  }
  DoorLocalWrite("\r\n");
  return line;
}

void LocalLogin() {
  DoorStatusLine(" Operating in local mode.");
  DoorSession().LocalMode = true;
  DoorStatusLine(" Ctrl-C leaves the game at any prompt; the player is saved.");
  // A player needs a name: an empty one (or blanks) is asked again.
  for (;;) {
    DoorLocalWrite("What is your name: ");
    DoorSession().UserName = ReadLocalLine(kLocalNameLength);
    // EndRequest is tested as well as the name: once the keyboard is gone each read returns at
    // once with no name, and the loop would never end.
    if (DoorSession().EndRequest || DoorSession().UserName.find_first_not_of(' ') != std::string::npos) break;
  }
  DoorSession().TimeLeft = 60;
  DoorSession().BaudRate = 38400;
  DoorSession().ComPort = 0;
  // Undoes a /F switch, which ApplySwitches has already applied by now.
  DoorSession().FossilEnabled = false;
  if (DoorSession().EndRequest) return;
  DoorLocalWrite("Do you wish ANSI graphics? (Y/n) ");
  DoorSession().LineBuffer = ReadLocalLine(255);
  // Enter alone counts as yes, and the empty test also guards the [0]. Only the first character
  // matters: "yes" gives 1, "no" or "x" gives 0.
  char answer = DoorSession().LineBuffer.empty() ? 'Y' : DoorSession().LineBuffer[0];
  DoorSession().Graphics = (answer == 'Y' || answer == 'y') ? 1 : 0;
  DoorSession().FossilEnabled = false;
}

void DoorInitSession() {
  DoorSession() = DoorSessionRec{};
  std::string date;
  GetClockTexts(DoorSession().StartTime, date);
  for (int color = 0; color < 16; ++color) DoorSession().AnsiFore[color] = kAnsiForeTable[color];
  for (int color = 0; color < 8; ++color) DoorSession().AnsiBack[color] = kAnsiBackTable[color];
  ResetCallerInput();
  ResetCallerOutput();
  FossilUseLineSwitches();  // with /STDIO the local output goes nowhere
}

int DoorStart() {
  bool local = SwitchGiven("L");
  // /L wins: with it given, RloginCall is not even asked.
  bool rlogin = !local && RloginCall();
  if (PlainParamCount() == 0 && !local && !rlogin) {
    DoorStatusLine(" A path to your door drop file MUST be specified on the command line.");
    DoorLocalWriteLn("   This door cannot operate without it!  Halting door operation.");
    common::LogSysop("no drop file named on the command line (frothwit DROPFILE [NODE] [/switches], or /L)");
    Beep();
    return kExitStartupError;
  }
  std::string dropPath = rlogin ? std::string() : PlainParam(1);
  std::string node = NodeParam();
  // The node is stored before the drop file is read, because ApplyValues takes the file's node
  // only while NodeNumber is still 0, and FindCompanion uses it to pick among several companions.
  if (!node.empty()) {
    if (!ReadNodeNumber(node, DoorSession().NodeNumber)) {
      DoorStatusLine(" The node number passed to this door is invalid.  Please");
      DoorLocalWriteLn("   correct and retry.");
      common::LogSysop("the node number '" + node +
                       "' on the command line is not a whole number up to 32767");
      Beep();
      return kExitStartupError;
    }
    DoorStatusLine(" Operating as node #" + node + ".");
  }
  ApplySwitches();
  if (local) {
    LocalLogin();
  } else if (rlogin) {
    PrepareRloginSession();
  } else {
    int result = LoadDropFile(dropPath);
    if (result != kDoorContinue) return result;
    // /STDIO or /SOCKET:<n>: the BBS named the caller's line, so the call is remote.
    if (FossilLineSwitchGiven()) DoorSession().LocalMode = false;
  }
  if (!DoorSession().LocalMode) {
    DoorStatusLine(" Initializing fossil routines for COM" + std::to_string(DoorSession().ComPort) + ":");
    // An rlogin client that never completes its handshake is a caller gone.
    if (!FossilInit(DoorSession().ComPort)) return rlogin ? kExitCarrierLost : kExitStartupError;
    if (rlogin && !TakeRloginCaller()) {
      // From here on the line is open, so a failing exit closes it first.
      FossilDeinit(DoorSession().ComPort);
      return kExitCarrierLost;
    }
    FossilSetBaud(DoorSession().ComPort, DoorSession().BaudRate);
  }
  if (!DoorSession().LocalMode && !CarrierDetected()) {
    DoorStatusLine(" Carrier lost on COM" + std::to_string(DoorSession().ComPort) + ":");
    common::LogSysop("no carrier at start on COM" + std::to_string(DoorSession().ComPort) +
                     ": the caller was gone before the door began");
    FossilDeinit(DoorSession().ComPort);
    return kExitCarrierLost;
  }
  // The node on the command line, else the drop file's, else the process.
  OpenNodeConsole(node.empty() && DoorSession().NodeNumber == 0 ? platform::ProcessId()
                                                                : DoorSession().NodeNumber);
  ChooseCallerCharset();
  return kDoorContinue;
}
