#include "door/drop_file.h"

#include <cerrno>
#include <cstdint>

#include "common/records.h"
#include "common/sysop_log.h"
#include "common/val.h"
#include "door/door_console.h"
#include "door/door_exit.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "door/startup_log.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "screenkit/text_helpers.h"
#include "screenkit/time_text.h"
#include "screenkit/tones.h"

namespace {

// The lines of one drop file, read in order.
struct DropReader {
  platform::TextReader text;
  bool failed = false;
};

std::string NextText(DropReader& reader) {
  std::string line;
  if (platform::TextReadLine(reader.text, line) != 0) reader.failed = true;
  return line;
}

void SkipLines(DropReader& reader, int count) {
  for (int i = 0; i < count; ++i) NextText(reader);
}

int64_t ReadNumber(DropReader& reader, const std::string& line, int64_t low, int64_t high);

// A line read as a decimal number: leading blanks skipped, the number must
// follow and fit the range, the rest of the line is ignored.
int64_t NextNumber(DropReader& reader, int64_t low, int64_t high) {
  if (platform::TextEof(reader.text)) {
    reader.failed = true;
    return 0;
  }
  return ReadNumber(reader, NextText(reader), low, high);
}

// A line speed: a number as above, or a blank line for none (0). Several
// BBSes write 0 or nothing for a telnet caller; the line is then unpaced.
int64_t NextSpeed(DropReader& reader) {
  if (platform::TextEof(reader.text)) {
    reader.failed = true;
    return 0;
  }
  std::string line = NextText(reader);
  if (line.find_first_not_of(" \t") == std::string::npos) return 0;
  return ReadNumber(reader, line, INT32_MIN, INT32_MAX);
}

int64_t ReadNumber(DropReader& reader, const std::string& line, int64_t low, int64_t high) {
  int32_t value = 0;
  if (!common::LeadingVal(line, value) || value < low || value > high) {
    reader.failed = true;
    return 0;
  }
  return value;
}

// The drop file's name rule: proper case, and a name above 34 characters
// keeps its first 33. Control characters go first: the name is shown to
// other callers.
std::string DropName(const std::string& name) {
  std::string proper = ProperName(NameWithoutControls(name));
  if (proper.size() > 34) proper.resize(33);
  return proper;
}

// The BBS's minutes against the configured limit: a limit of 0 means the
// BBS's time, a positive limit caps it.
void ApplyTimeRule(int16_t minutes) {
  if (minutes < DoorSession().TimeLeft) DoorSession().TimeLeft = minutes;
  if (DoorSession().TimeLeft == 0) DoorSession().TimeLeft = minutes;
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Returns the Val result of the port character.
int ReadDoorSys(DropReader& reader) {
  std::string port = NextText(reader);
  int32_t value = 0;
  int valResult = port.size() >= 2 ? common::Val(port.substr(port.size() - 2, 1), value) : 1;
  DoorSession().ComPort = static_cast<int16_t>(value);
  DoorSession().LocalMode = DoorSession().ComPort == 0;
  DoorSession().BaudRate = static_cast<int32_t>(NextSpeed(reader));
  SkipLines(reader, 2);
  DoorSession().BaudRate = static_cast<int32_t>(NextSpeed(reader));
  SkipLines(reader, 4);
  DoorSession().UserName = DropName(NextText(reader));
  SkipLines(reader, 8);
  ApplyTimeRule(static_cast<int16_t>(NextNumber(reader, INT16_MIN, INT16_MAX)));
  DoorSession().Graphics = NextText(reader) == "GR" ? 1 : 0;
  DoorSession().PageLength = static_cast<uint8_t>(NextNumber(reader, INT16_MIN, INT16_MAX) & 0xFF);
  return valResult;
}

int ReadDorInfo(DropReader& reader) {
  SkipLines(reader, 3);
  std::string port = NextText(reader);
  int32_t value = 0;
  common::Val(port.size() > 3 ? port.substr(3) : std::string(), value);
  DoorSession().ComPort = static_cast<int16_t>(value);
  if (DoorSession().ComPort == 0) DoorSession().LocalMode = true;
  std::string baud = NextText(reader);
  size_t blank = baud.find(' ');
  if (blank != std::string::npos) baud.resize(blank);
  value = 0;
  // No speed at all (a blank) is a telnet caller's, as 0 is.
  int valResult = Blank(baud) ? 0 : common::Val(baud, value);
  DoorSession().BaudRate = static_cast<int32_t>(value);
  SkipLines(reader, 1);
  std::string first = NextText(reader);
  std::string last = NextText(reader);
  DoorSession().UserName = DropName(first + " " + last);
  SkipLines(reader, 1);
  DoorSession().Graphics = (NextNumber(reader, INT16_MIN, INT16_MAX) & 0xFF) >= 1 ? 1 : 0;
  SkipLines(reader, 1);
  ApplyTimeRule(static_cast<int16_t>(NextNumber(reader, INT16_MIN, INT16_MAX)));
  DoorSession().PageLength = 24;
  return valResult;
}

int ReadDoor32(DropReader& reader) {
  int64_t commType = NextNumber(reader, 0, 2);
  int64_t handle = NextNumber(reader, INT32_MIN, INT32_MAX);
  int64_t baud = NextSpeed(reader);
  std::string bbsId = NextText(reader);
  SkipLines(reader, 1);  // user record
  std::string realName = NextText(reader);
  std::string alias = NextText(reader);
  DoorSession().UserName = DropName(Blank(alias) ? realName : alias);
  SkipLines(reader, 1);  // security level
  ApplyTimeRule(static_cast<int16_t>(NextNumber(reader, INT16_MIN, INT16_MAX)));
  DoorSession().Graphics = NextNumber(reader, INT16_MIN, INT16_MAX) >= 1 ? 1 : 0;
  DoorSession().PageLength = 24;
  DoorSession().LocalMode = commType == 0;
  DoorSession().ComPort = commType == 0 ? 0 : 1;
  DoorSession().BaudRate = static_cast<int32_t>(baud);
  // No speed: unpaced, with 38400 for the status bar's figure.
  DoorSession().Unpaced = baud <= 0;
  if (commType != 0 && baud <= 0) DoorSession().BaudRate = 38400;
  // Handle -1 is what BBSes that run doors on standard I/O write.
  if (commType != 0 && handle == -1) {
    FossilChooseLine(CallerLine::kStdio, -1);
  } else if (commType == 1) {
    FossilChooseLine(CallerLine::kSerialHandle, static_cast<int>(handle));
  } else if (commType == 2) {
    FossilChooseLine(CallerLine::kSocket, static_cast<int>(handle));
  }
  // Synchronet's socket doors get a socket Synchronet passes the caller's
  // bytes on through, speaking telnet to the caller itself.
  if (commType == 2 && UpperStr(bbsId).find("SYNCHRONET") != std::string::npos) FossilSocketIsRaw();
  return 0;
}

const char* LayoutName(DropLayout layout) {
  switch (layout) {
    case DropLayout::kDoorSys:
      return "DOOR.SYS";
    case DropLayout::kDorInfo:
      return "DORINFO";
    case DropLayout::kDoor32:
      return "DOOR32.SYS";
  }
  return "a drop file";
}

void WaitSeconds(int seconds) {
  int ticks = 0;
  SecondTick();
  while (ticks < seconds) {
    if (SecondTick()) {
      ++ticks;
    } else {
      DoorIdle();
    }
  }
}

}  // namespace

DropLayout ChooseDropLayout(const std::string& path) {
  std::string base = platform::FileNameOf(platform::TranslateDosPath(path));
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  UpperStr(base);
  if (base == "DOOR32") return DropLayout::kDoor32;
  if (base.rfind("DOR", 0) == 0) return DropLayout::kDorInfo;
  if (base.rfind("DOOR", 0) == 0) return DropLayout::kDoorSys;
  return DropLayout::kDorInfo;
}

int LoadDropFile(const std::string& path) {
  DropLayout layout = ChooseDropLayout(path);
  platform::TextReader probe;
  errno = 0;
  if (int code = platform::TextOpenRead(probe, path, platform::LineEnds::kCrOrLf); code != 0) {
    common::LogSysop("cannot open the drop file " + StartupReason(path, code, errno));
    DoorLocalWriteLn(" \026 Cannot find " + path);
    Beep();
    WaitSeconds(3);
    return kExitStartupError;
  }
  platform::TextClose(probe);
  return ReadDropFile(layout, path);
}

int ReadDropFile(DropLayout layout, const std::string& path) {
  DoorSession().LocalMode = false;
  DropReader reader;
  errno = 0;
  if (int code = platform::TextOpenRead(reader.text, path, platform::LineEnds::kCrOrLf); code != 0) {
    common::LogSysop("cannot open the drop file " + StartupReason(path, code, errno));
    ClearLocalScreen();
    DoorStatusLine(" Error opening " + path);
    return kExitStartupError;
  }
  DoorStatusLine(" Reading door drop file " + path + ".");
  int valResult = 0;
  switch (layout) {
    case DropLayout::kDoorSys:
      valResult = ReadDoorSys(reader);
      break;
    case DropLayout::kDorInfo:
      valResult = ReadDorInfo(reader);
      break;
    case DropLayout::kDoor32:
      valResult = ReadDoor32(reader);
      break;
  }
  if (reader.text.error != 0) reader.failed = true;
  platform::TextClose(reader.text);
  if (reader.failed || valResult == 1) {
    common::LogSysop("cannot read the drop file " + FullLinuxPath(path) + " as " + LayoutName(layout) +
                     (reader.text.error != 0 ? std::string(": ") + platform::DosErrorText(reader.text.error)
                                             : ": a line is missing, or a number or the port is not valid"));
    DoorLocalWriteLn("Error reading " + path + ".");
    return kExitStartupError;
  }
  return kDoorContinue;
}
