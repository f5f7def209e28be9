// The serial link's operations over the platform's caller line.
#include "door/fossil_link.h"

#include <string>

#include "common/sysop_log.h"
#include "common/val.h"
#include "door/caller_input.h"
#include "door/caller_output.h"
#include "door/command_line.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/local_console.h"
#include "platform/line/caller_line.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "screenkit/tones.h"

namespace {

// COMn: the device the sysop named with FROTHWIT_COMn, or /dev/ttyS(n-1)
// when a serial port with a caller on it is really there. Otherwise the
// BBS handed the caller over on standard input and output, as Linux BBSes
// do (and write COM1: in the drop file all the same).
bool OpenPortLine(int16_t port) {
  std::string device = platform::SerialDevicePath(port);
  if (platform::SerialDeviceMapped(port)) return platform::OpenSerialLine(device);
  if (platform::OpenAnsweringSerialPort(device)) return true;
  common::LogSysop("COM" + std::to_string(port) + " is not used (" + platform::LineFailure() +
                   "): the caller's line is standard input and output");
  CurrentDoor().lineChoice.line = CallerLine::kStdio;
  return platform::OpenStdioLine();
}

bool OpenChosenLine(int16_t port) {
  switch (CurrentDoor().lineChoice.line) {
    case CallerLine::kStdio:
      return platform::OpenStdioLine();
    case CallerLine::kSocket:
      if (CurrentDoor().lineChoice.rawSocket)
        return platform::OpenRawSocketLine(CurrentDoor().lineChoice.handle);
      return platform::OpenTelnetLine(CurrentDoor().lineChoice.handle);
    case CallerLine::kSerialHandle:
      return platform::OpenSerialDescriptor(CurrentDoor().lineChoice.handle);
    case CallerLine::kRlogin:
      return platform::OpenRloginLine(CurrentDoor().lineChoice.handle);
    case CallerLine::kSerialPort:
      break;
  }
  return OpenPortLine(port);
}

// Nothing of the sysop's side may reach the caller: a line that is the
// door's standard output takes no local console, one that is its standard
// input leaves no local keyboard.
void KeepLocalSideOffTheLine() {
  if (platform::LineIsStandardOutput()) platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
  if (platform::LineIsStandardInput()) platform::SetKeyboardDescriptor(-1);
}

// "SOCKET:7" gives 7; anything but a plain decimal number gives -1.
int SocketHandle(const std::string& stored) {
  std::string digits = stored.substr(stored.find(':') + 1);
  int32_t value = 0;
  if (digits.empty() || digits[0] < '0' || digits[0] > '9' || common::Val(digits, value) != 0) return -1;
  return value;
}

}  // namespace

void FossilChooseLine(CallerLine line, int handle) {
  if (CurrentDoor().lineChoice.bySwitch) return;  // the BBS's switch wins over the drop file
  CurrentDoor().lineChoice.line = line;
  CurrentDoor().lineChoice.handle = handle;
}

CallerLine FossilChosenLine() { return CurrentDoor().lineChoice.line; }

void FossilSocketIsRaw() { CurrentDoor().lineChoice.rawSocket = true; }

bool FossilRawSocket() { return CurrentDoor().lineChoice.rawSocket; }

bool FossilLineSwitchGiven() { return CurrentDoor().lineChoice.bySwitch; }

void FossilUseLineSwitches() {
  CurrentDoor().lineChoice = LineChoiceRec{};
  std::string socket = SwitchWithPrefix("SOCKET:");
  std::string rlogin = SwitchWithPrefix("RLOGIN:");
  if (SwitchGiven("STDIO")) {
    CurrentDoor().lineChoice = {CallerLine::kStdio, -1, false, true};
    if (!SwitchGiven("L")) {
      platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
      platform::SetKeyboardDescriptor(-1);
    }
  } else if (!rlogin.empty()) {
    CurrentDoor().lineChoice = {CallerLine::kRlogin, SocketHandle(rlogin), false, true};
  } else if (!socket.empty()) {
    CurrentDoor().lineChoice = {CallerLine::kSocket, SocketHandle(socket), false, true};
  }
  if (SwitchGiven("RAW")) FossilSocketIsRaw();
}

int32_t FossilPaceBudget() {
  // A speed of 0 or less is what a BBS writes for a telnet caller: there is
  // no modem to keep pace with. Above 32767 characters a second the 16-bit
  // count could not hold the budget: such a line is as fast as unpaced.
  if (CurrentDoor().lineChoice.unpaced || DoorSession().Unpaced || DoorSession().BaudRate <= 0) return 0;
  int32_t budget = DoorSession().BaudRate / 10 + 1;
  return budget <= INT16_MAX ? budget : 0;
}

bool FossilInit(int16_t port) {
  CurrentDoor().lineChoice.failureReported = false;
  if (!OpenChosenLine(port)) {
    // Said on the console and in the log whether or not the driver was to
    // be set up: a door without its line can only play to nobody.
    if (DoorSession().FossilEnabled)
      DoorStatusLine(" Error initializing comport #" + std::to_string(port) + ".");
    DoorStatusLine(" The caller's line cannot be opened: " + platform::LineFailure());
    common::LogSysop("the caller's line cannot be opened: " + platform::LineFailure());
    if (DoorSession().FossilEnabled) Beep();
    return false;
  }
  // Only a serial line has a modem whose speed the drop file gives. On
  // standard I/O, telnet or a raw socket the figure is what the BBS writes
  // for every caller (38400, 115200): pacing to it would only slow the
  // network down, unless the sysop asks for a modem's feel with /PACE.
  CurrentDoor().lineChoice.unpaced =
      platform::CurrentLineKind() != platform::LineKind::kSerial && !SwitchGiven("PACE");
  platform::SetLinePacing(FossilPaceBudget());
  KeepLocalSideOffTheLine();
  if (DoorSession().FossilEnabled) DoorStatusLine(" Fossil driver initialized.");
  return true;
}

bool FossilLineFailed() {
  if (DoorSession().LocalMode || platform::LineCarrier() || platform::LineFailure().empty()) return false;
  if (!CurrentDoor().lineChoice.failureReported) {
    CurrentDoor().lineChoice.failureReported = true;
    DoorLocalWriteLn("The caller's line failed: " + platform::LineFailure());
    common::LogSysop("the call ended: the caller's line failed: " + platform::LineFailure());
  }
  return true;
}

bool FossilLineStalled() { return !DoorSession().LocalMode && platform::LineStalled(); }

void FossilDeinit(int16_t /*port*/) {
  platform::CloseLine();
  if (DoorSession().FossilEnabled) DoorStatusLine(" Fossil de-initialized.");
}

uint8_t FossilLineSetting(int32_t rate) {
  switch (rate & 0xFFFF) {
    case 300:
      return 0x43;
    case 1200:
      return 0x83;
    case 2400:
      return 0xA3;
    case 9600:
      return 0xE3;
    default:
      return 0xA3;
  }
}

int32_t FossilSettingSpeed(uint8_t setting) {
  // Bits 7-5 of the setting are the speed.
  static const int32_t kSpeeds[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
  return kSpeeds[setting >> 5];
}

void FossilSetBaud(int16_t /*port*/, int32_t rate) {
  if (!DoorSession().FossilEnabled) return;
  platform::SetLineSpeed(FossilSettingSpeed(FossilLineSetting(rate)));
}

bool CarrierDetected() { return DoorSession().LocalMode || platform::LineCarrier(); }

// The next key the caller typed. Cursor and function keys come as a blank
// when any key will do, and are dropped otherwise (they are never text);
// cursor reports are always dropped (a late answer to the start's probe).
// Bytes arriving, or a key read earlier and taken now, count as the caller
// being there.
// A burst of keys the door drops (cursor keys in a text field) is read
// through at once, up to kMostGatherings reads of the line per call.
constexpr int kMostGatherings = 64;

void ReadCallerKey(uint8_t& keyCell, bool anyKey) {
  bool heard = false;
  for (int gathering = 0;; ++gathering) {
    bool arrived = GatherCallerBytes();
    heard = heard || arrived;
    bool found = false;
    CallerKey key;
    while (!found && NextCallerKey(key)) {
      if (key.kind == CallerKeyKind::kText || (key.kind == CallerKeyKind::kExtended && anyKey)) {
        keyCell = key.kind == CallerKeyKind::kText ? key.code : ' ';
        heard = found = true;
      }
    }
    if (found || !arrived) break;
    if (gathering + 1 == kMostGatherings) {
      LeaveCallerInputForNextLook();
      break;
    }
  }
  if (heard) DoorSession().IdleMinutes = 0;
  if (!CarrierDetected()) {
    DoorSession().EndRequest = true;
    FossilLineFailed();  // a line that failed says so at once
  }
}

void FossilReadChar(uint8_t& keyCell) { ReadCallerKey(keyCell, false); }

void FossilReadAnyKey(uint8_t& keyCell) { ReadCallerKey(keyCell, true); }

// Once the call is ending (the sysop put the caller out, the time ran out)
// the rest of a screen is not worth waiting for: a caller who has stopped
// reading gets it dropped after the closing wait instead of holding the
// end up until the stall limit.
void NoteCallEnding() { platform::SetLineEnding(DoorSession().EndRequest); }

void FossilTransmit(uint8_t ch) {
  char text = static_cast<char>(ch);
  NoteCallEnding();
  SendCallerText(std::string_view(&text, 1));
}

int FossilTransmitBytes(std::string_view batch) {
  NoteCallEnding();
  return SendCallerText(batch);
}
