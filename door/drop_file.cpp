// Reading a drop file by its row of the layout table: every field the row
// names is read and checked before anything reaches the session, so a file
// that is short or garbled changes nothing and is refused with the place
// and what was expected there.
#include "door/drop_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/ascii_text.h"
#include "common/records.h"
#include "common/sysop_log.h"
#include "common/val.h"
#include "door/command_line.h"
#include "door/door_console.h"
#include "door/door_exit.h"
#include "door/door_session.h"
#include "door/drop_layouts.h"
#include "door/drop_map.h"
#include "door/fossil_link.h"
#include "door/startup_log.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "platform/process/error_output.h"
#include "screenkit/text_helpers.h"
#include "screenkit/time_text.h"
#include "screenkit/tones.h"

namespace {

using std::literals::string_view_literals::operator""sv;

// No drop file is longer than this; a larger file is no drop file.
constexpr size_t kMostBytes = 65536;
// Lines read from a text file (the count tells variants apart).
constexpr size_t kMostLines = kDropMostLines;
// Minutes for a call whose time the drop file does not know, when the
// configuration leaves the time to the BBS.
constexpr int16_t kUnknownTimeMinutes = 60;

// The file's content, as its form reads it.
struct DropSource {
  DropForm form = DropForm::kText;
  std::vector<std::string> lines;  // text: the lines, without their ends
  std::string bytes;               // binary: the whole file
};

// What the file says, each field read and checked (empty: the kind has
// none, or an optional field was missing).
struct DropValues {
  std::optional<std::string> name, otherName, writer;
  std::optional<int64_t> node, port, speed, time, pageLength, lineType, handle;
  std::optional<bool> local, ansi;
  bool timeUnknown = false;
};

std::string Upper(std::string_view text) { return common::AsciiUpper(text); }

std::string_view Trimmed(std::string_view text) { return common::TrimmedOf(text); }

bool Blank(std::string_view text) { return Trimmed(text).empty(); }

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// True when `word` is one of the words of `list` ("Y/YES/TRUE").
bool InWordList(std::string_view word, std::string_view list) {
  while (!list.empty()) {
    size_t slash = list.find('/');
    if (list.substr(0, slash) == word) return true;
    if (slash == std::string_view::npos) break;
    list.remove_prefix(slash + 1);
  }
  return false;
}

// A field's text as a message shows it.
std::string Shown(std::string_view text) { return common::QuotedForMessage(text, 40); }

std::string HexBytes(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (char ch : bytes.substr(0, 8)) {
    unsigned char byte = static_cast<unsigned char>(ch);
    if (!hex.empty()) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex + "h";
}

// What a field holds, for messages.
const char* FormatText(const DropField& field) {
  switch (field.read) {
    case DropRead::kName:
    case DropRead::kFirstLast:
    case DropRead::kPaddedText:
    case DropRead::kPascalText:
      return "a name";
    case DropRead::kComPort:
      return "a port such as COM1";
    case DropRead::kPort:
      return "a port such as COM1 or 1";
    case DropRead::kNumber:
    case DropRead::kYesNumber:
    case DropRead::kYesLowByte:
    case DropRead::kLocalZero:
      return "a number";
    case DropRead::kSpeed:
      return "a speed in bits per second";
    case DropRead::kDteSpeed:
      return "a speed in bits per second, Y or N";
    case DropRead::kSpeedCode:
      return "a speed code from 0 to 7";
    case DropRead::kYesWord:
    case DropRead::kYesList:
    case DropRead::kLocalWord:
    case DropRead::kByteYes:
      return "one of the words below";
    case DropRead::kPaddedNumber:
      return "a right-aligned number";
    case DropRead::kBitYes:
    case DropRead::kPortChar:
    case DropRead::kPcbNode:
      return "a byte";
    case DropRead::kWord:
    case DropRead::kInt16:
      return "a 16-bit number";
    case DropRead::kYesExactly:
    case DropRead::kNone:
      break;
  }
  return "a value";
}

// "the minutes left (a number)", "the ANSI setting (TRUE or FALSE)".
std::string Expected(const char* what, const DropField& field) {
  std::string format = FormatText(field);
  if (field.read == DropRead::kYesList) {
    format = std::string(field.yes) + " or 1 for yes; " + field.no + " or 0 for no";
  } else if (field.yes != nullptr && field.no != nullptr) {
    format = field.read == DropRead::kByteYes ? std::string("one of ") + field.yes + field.no
                                              : std::string(field.yes) + " or " + field.no;
  } else if (field.read == DropRead::kSpeed && field.yes != nullptr) {
    format += std::string(", or ") + field.yes + " for a local call";
  } else if (field.read == DropRead::kPaddedNumber && field.yes != nullptr) {
    format += std::string(", or ") + field.yes;
  }
  return "expected " + std::string(what) + " (" + format + ")";
}

class FieldReader {
 public:
  FieldReader(const DropSource& source) : source_(source) {}

  bool failed() const { return !fault_.empty(); }
  const std::string& fault() const { return fault_; }

  // The field's line, or nullptr (a fault noted unless it may be missing).
  const std::string* Line(const char* what, const DropField& field) {
    if (failed()) return nullptr;
    if (field.at < 1 || static_cast<size_t>(field.at) > source_.lines.size()) {
      if (!field.optional) {
        Fail(field, Expected(what, field) + ", but the file ends after line " +
                        std::to_string(source_.lines.size()));
      }
      return nullptr;
    }
    const std::string& line = source_.lines[static_cast<size_t>(field.at) - 1];
    if (field.optional && Blank(line)) return nullptr;
    return &line;
  }

  // The field's bytes at its offset, or an empty view (a fault noted).
  std::string_view Bytes(const char* what, const DropField& field, size_t size) {
    if (failed()) return {};
    size_t at = static_cast<size_t>(field.at);
    if (at + size > source_.bytes.size()) {
      if (!field.optional) {
        Fail(field,
             Expected(what, field) + ", but the file has " + std::to_string(source_.bytes.size()) + " bytes");
      }
      return {};
    }
    return std::string_view(source_.bytes).substr(at, size);
  }

  void Found(const char* what, const DropField& field, std::string_view found) {
    if (failed()) return;
    std::string foundText = source_.form == DropForm::kBinary ? (found.empty() ? "nothing" : HexBytes(found))
                            : Blank(found)                    ? std::string("a blank line")
                                                              : Shown(found);
    Fail(field, Expected(what, field) + ", found " + foundText);
  }

  // A number in the range, from a text field or a binary one.
  std::optional<int64_t> Number(const char* what, const DropField& field, int64_t low, int64_t high) {
    if (field.read == DropRead::kNone) return std::nullopt;
    if (source_.form == DropForm::kBinary) return BinaryNumber(what, field, low, high);
    const std::string* line = Line(what, field);
    if (line == nullptr) return std::nullopt;
    if (field.unknown != nullptr && Trimmed(*line) == field.unknown) return std::nullopt;
    int32_t value = 0;
    std::string_view text = *line;
    if (field.read == DropRead::kComPort || field.read == DropRead::kPort) {
      // "COMn"; a sysop's map takes the number alone too.
      std::string_view trimmed = Trimmed(text);
      bool com = Upper(trimmed.substr(0, 3)) == "COM";
      if (!com && field.read == DropRead::kComPort) {
        Found(what, field, text);
        return std::nullopt;
      }
      text = com ? trimmed.substr(3) : trimmed;
      if (text.empty() || text[0] < '0' || text[0] > '9') {
        Found(what, field, *line);
        return std::nullopt;
      }
    }
    if (!common::LeadingVal(text, value) || value < low || value > high) {
      Found(what, field, *line);
      return std::nullopt;
    }
    return value;
  }

  std::optional<int64_t> Speed(const char* what, const DropField& field) {
    switch (field.read) {
      case DropRead::kNone:
        return std::nullopt;
      case DropRead::kSpeed:
      case DropRead::kDteSpeed: {
        const std::string* line = Line(what, field);
        if (line == nullptr) return std::nullopt;
        std::string word = Upper(Trimmed(*line));
        // No speed at all (a blank, or the local call's word) is a telnet
        // caller's, as 0 is.
        if (word.empty() || (field.yes != nullptr && word == field.yes)) return 0;
        if (field.read == DropRead::kDteSpeed && word == "Y") return 19200;  // port locked at 19200
        if (field.read == DropRead::kDteSpeed && word == "N")
          return Speed(what, At(field.extra, DropRead::kSpeed));
        return Number(what, field, INT32_MIN, INT32_MAX);
      }
      case DropRead::kSpeedCode: {
        // Wildcat's codes: 0 2400, 1 300, 2 1200, 3 9600, 4 19200, 5 local,
        // 6 38400 and 7 another speed (Synchronet's two).
        static const int32_t kCodes[] = {2400, 300, 1200, 9600, 19200, 0, 38400};
        std::optional<int64_t> code = Number(what, field, 0, 7);
        if (!code) return std::nullopt;
        if (*code == 7) return Speed(what, At(field.extra, DropRead::kSpeed));
        return kCodes[*code];
      }
      default:
        return Number(what, field, INT32_MIN, INT32_MAX);
    }
  }

  std::optional<bool> Yes(const char* what, const DropField& field) {
    if (field.read == DropRead::kNone) return std::nullopt;
    if (source_.form == DropForm::kBinary) {
      if (field.read == DropRead::kPaddedNumber) {
        // The local call's word where a number stands for a remote one.
        std::string_view bytes = Bytes(what, field, static_cast<size_t>(field.extra));
        if (bytes.empty()) return std::nullopt;
        return Upper(Trimmed(bytes)) == field.yes;
      }
      std::string_view byte = Bytes(what, field, 1);
      if (byte.empty()) return std::nullopt;
      if (field.read == DropRead::kBitYes) return (static_cast<unsigned char>(byte[0]) & field.extra) != 0;
      if (std::string_view(field.yes).find(byte[0]) != std::string_view::npos) return true;
      if (std::string_view(field.no).find(byte[0]) != std::string_view::npos) return false;
      Found(what, field, byte);
      return std::nullopt;
    }
    switch (field.read) {
      case DropRead::kComPort:
      case DropRead::kPort: {
        std::optional<int64_t> port = Number(what, field, 0, 255);
        if (!port) return std::nullopt;
        return *port == 0;
      }
      case DropRead::kYesNumber:
      case DropRead::kLocalZero: {
        std::optional<int64_t> value = Number(what, field, INT32_MIN, INT32_MAX);
        if (!value) return std::nullopt;
        return field.read == DropRead::kLocalZero ? *value == 0 : *value >= 1;
      }
      case DropRead::kYesLowByte: {
        std::optional<int64_t> value = Number(what, field, INT32_MIN, INT32_MAX);
        if (!value) return std::nullopt;
        return (*value & 0xFF) >= 1;
      }
      case DropRead::kYesList: {
        const std::string* line = Line(what, field);
        if (line == nullptr) return std::nullopt;
        std::string word = Upper(Trimmed(*line));
        if (InWordList(word, field.yes)) return true;
        if (InWordList(word, field.no)) return false;
        int32_t value = 0;
        if (AllDigits(word) && common::LeadingVal(word, value)) return value >= 1;
        Found(what, field, *line);
        return std::nullopt;
      }
      default:
        break;
    }
    const std::string* line = Line(what, field);
    if (line == nullptr) return std::nullopt;
    if (field.read == DropRead::kYesExactly) return *line == field.yes;
    std::string word = Upper(Trimmed(*line));
    if (word == field.yes) return true;
    if (word == field.no) return false;
    Found(what, field, *line);
    return std::nullopt;
  }

  std::optional<std::string> Text(const char* what, const DropField& field) {
    switch (field.read) {
      case DropRead::kNone:
        return std::nullopt;
      case DropRead::kPaddedText: {
        std::string_view bytes = Bytes(what, field, static_cast<size_t>(field.extra));
        if (bytes.empty()) return std::nullopt;
        size_t end = bytes.find_last_not_of(" \0"sv);
        return std::string(end == std::string_view::npos ? std::string_view() : bytes.substr(0, end + 1));
      }
      case DropRead::kPascalText: {
        std::string_view length = Bytes(what, field, 1);
        if (length.empty()) return std::nullopt;
        size_t size = static_cast<unsigned char>(length[0]);
        if (size > static_cast<size_t>(field.extra)) {
          Found(what, field, length);
          return std::nullopt;
        }
        DropField text = field;
        text.at += 1;
        if (size == 0) return std::string();
        std::string_view bytes = Bytes(what, text, size);
        if (bytes.empty()) return std::nullopt;
        return std::string(bytes);
      }
      case DropRead::kFirstLast: {
        const std::string* first = Line(what, field);
        const std::string* last = first != nullptr ? Line(what, At(field.extra, DropRead::kName)) : nullptr;
        if (last == nullptr) return std::nullopt;
        return *first + " " + *last;
      }
      default: {
        const std::string* line = Line(what, field);
        if (line == nullptr) return std::nullopt;
        return *line;
      }
    }
  }

 private:
  static constexpr DropField At(int at, DropRead read) {
    return DropField{at, read, 0, nullptr, nullptr, false, nullptr};
  }

  std::optional<int64_t> BinaryNumber(const char* what, const DropField& field, int64_t low, int64_t high) {
    int64_t value = 0;
    switch (field.read) {
      case DropRead::kWord:
      case DropRead::kInt16: {
        std::string_view bytes = Bytes(what, field, 2);
        if (bytes.empty()) return std::nullopt;
        uint16_t word = static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) |
                                              static_cast<unsigned char>(bytes[1]) << 8);
        value = field.read == DropRead::kInt16 ? static_cast<int16_t>(word) : word;
        break;
      }
      case DropRead::kPaddedNumber: {
        std::string_view bytes = Bytes(what, field, static_cast<size_t>(field.extra));
        if (bytes.empty()) return std::nullopt;
        std::string text(Trimmed(bytes));
        if (field.yes != nullptr && Upper(text) == field.yes) return 0;
        int32_t number = 0;
        if (text.empty() || common::Val(text, number) != 0) {
          Found(what, field, bytes);
          return std::nullopt;
        }
        value = number;
        break;
      }
      case DropRead::kPortChar: {
        std::string_view byte = Bytes(what, field, 1);
        if (byte.empty()) return std::nullopt;
        unsigned char port = static_cast<unsigned char>(byte[0]);
        // A digit as PCBoard writes it, or the number itself (IcyBoard).
        value = port >= '0' && port <= '9' ? port - '0' : port == ' ' ? 0 : port;
        break;
      }
      case DropRead::kPcbNode: {
        std::string_view byte = Bytes(what, field, 1);
        if (byte.empty()) return std::nullopt;
        unsigned char node = static_cast<unsigned char>(byte[0]);
        if (node == ' ') return std::nullopt;  // no network: no node
        if (node != 255) return node;
        DropField last = field;
        last.at = static_cast<int>(source_.bytes.size()) - 2;
        last.read = DropRead::kWord;
        if (last.at < field.at) {
          Found(what, field, byte);
          return std::nullopt;
        }
        return BinaryNumber(what, last, low, high);
      }
      default: {
        std::string_view byte = Bytes(what, field, 1);
        if (byte.empty()) return std::nullopt;
        value = static_cast<unsigned char>(byte[0]);
        break;
      }
    }
    if (value < low || value > high) {
      Found(what, field, source_.bytes.substr(static_cast<size_t>(field.at), 2));
      return std::nullopt;
    }
    return value;
  }

  void Fail(const DropField& field, const std::string& text) {
    if (!failed()) {
      fault_ =
          (source_.form == DropForm::kBinary ? "offset " : "line ") + std::to_string(field.at) + ": " + text;
    }
  }

  const DropSource& source_;
  std::string fault_;
};

// Every field of the row, read and checked in the order of the file.
DropValues ReadValues(const DropLayoutRow& row, FieldReader& reader) {
  DropValues values;
  values.lineType = reader.Number("the kind of line", row.lineType, 0, 2);
  values.handle = reader.Number("the line's handle", row.handle, INT32_MIN, INT32_MAX);
  values.writer = reader.Text("the BBS's name", row.writer);
  values.port = reader.Number("the serial port", row.port, 0, 255);
  values.local = reader.Yes("whether the call is local", row.local);
  values.speed = reader.Speed("the caller's speed", row.speed);
  values.name = reader.Text("the caller's name", row.name);
  values.otherName = reader.Text("the caller's name", row.otherName);
  bool seconds = row.timeUnit == DropTimeUnit::kSeconds ||
                 (row.secondsWriter != nullptr && values.writer &&
                  Upper(*values.writer).find(row.secondsWriter) != std::string::npos);
  if (row.time.read != DropRead::kNone) {
    values.time = seconds ? reader.Number("the seconds left", row.time, INT32_MIN, INT32_MAX)
                          : reader.Number("the minutes left", row.time, INT16_MIN, INT16_MAX);
    if (values.time && seconds) values.time = *values.time / 60;
    values.timeUnknown = !values.time && !reader.failed();
  }
  values.ansi = reader.Yes("the ANSI setting", row.ansi);
  values.pageLength = reader.Number("the page length", row.pageLength, INT32_MIN, INT32_MAX);
  values.node = reader.Number("the node number", row.node, 0, INT16_MAX);
  if (!reader.failed() && Blank(DropCallerName(values.name.value_or(""))) &&
      Blank(DropCallerName(values.otherName.value_or("")))) {
    reader.Found("the caller's name", row.name, "");
  }
  return values;
}

// The first `most` lines of a text file, without their ends; 0 or the DOS
// result code of the read.
int ReadTextLines(const std::string& path, size_t most, std::vector<std::string>& lines) {
  platform::TextReader text;
  if (int code = platform::TextOpenRead(text, path, platform::LineEnds::kCrOrLf); code != 0) return code;
  while (!platform::TextEof(text) && lines.size() < most) {
    std::string line;
    if (int code = platform::TextReadLine(text, line); code != 0) {
      platform::TextClose(text);
      return code;
    }
    lines.push_back(std::move(line));
  }
  int code = text.error;
  platform::TextClose(text);
  return code;
}

// The file in its form; 0 or the DOS result code of the read.
int ReadSource(const std::string& path, DropForm form, DropSource& source) {
  source.form = form;
  if (form == DropForm::kBinary) {
    int code = platform::TextReadWhole(path, source.bytes);
    if (code == 0 && source.bytes.size() > kMostBytes) source.bytes.resize(kMostBytes);
    return code;
  }
  return ReadTextLines(path, kMostLines, source.lines);
}

int64_t SourceLength(const DropSource& source) {
  return source.form == DropForm::kBinary ? static_cast<int64_t>(source.bytes.size())
                                          : static_cast<int64_t>(source.lines.size());
}

// The BBS's minutes against the configured limit: a limit of 0 means the
// BBS's time, a positive limit caps it.
void ApplyTimeRule(int16_t minutes) {
  // TimeLeft holds the limit on entry and the caller's minutes afterwards, so this may run only
  // once per session. With a limit of 60, 45 minutes give 45 and 200 stay 60; with a limit of 0,
  // 45 fails the first test and is taken by the second.
  if (minutes < DoorSession().TimeLeft) DoorSession().TimeLeft = minutes;
  if (DoorSession().TimeLeft == 0) DoorSession().TimeLeft = minutes;
}

// DORINFOx.DEF's x: 1 to 9 as they are; 0 is node 10 (QuickBBS); a letter
// is 10 for A on (Synchronet, as OpenDoors reads them); two or more
// characters are Synchronet's hexadecimal node. 0 when there is none.
int16_t NodeOfDorInfoName(const std::string& path) {
  std::string name = Upper(platform::FileNameOf(platform::TranslateDosPath(path)));
  if (name.size() < 12) return 0;
  std::string x = name.substr(7, name.size() - 11);
  if (x.size() == 1) {
    char ch = x[0];
    if (ch >= '1' && ch <= '9') return static_cast<int16_t>(ch - '0');
    if (ch == '0') return 10;
    if (ch >= 'A' && ch <= 'Z') return static_cast<int16_t>(10 + ch - 'A');
    return 0;
  }
  int32_t node = 0;
  if (x.size() > 4 || common::Val("$" + x, node) != 0 || node > INT16_MAX) return 0;
  return static_cast<int16_t>(node);
}

// The companion a kind needs beside it (EXITINFO.BBS's DORINFOx.DEF): the
// one for the command line's node when there is one, else the first by name.
std::string FindCompanion(const DropLayoutRow& row, const std::string& path) {
  std::string linuxPath = platform::TranslateDosPath(path);
  std::string dir = platform::ParentOf(linuxPath);
  std::vector<std::string> files = platform::RegularFilesIn(dir.empty() ? "." : dir);
  std::sort(files.begin(), files.end());
  std::string found;
  for (const std::string& file : files) {
    if (!DropNameMatches(Upper(platform::FileNameOf(file)), row.companion)) continue;
    if (found.empty()) found = file;
    if (DoorSession().NodeNumber > 0 && NodeOfDorInfoName(file) == DoorSession().NodeNumber) return file;
  }
  return found;
}

// The fields of the row in the session. Pre: every field was read without a fault.
void ApplyValues(const DropLayoutRow& row, const DropValues& values, int16_t fileNode) {
  std::string name = values.name ? *values.name : std::string();
  if (Blank(name) && values.otherName) name = *values.otherName;
  DoorSession().UserName = DropCallerName(name);
  int64_t speed = values.speed.value_or(0);
  bool local = false;
  if (values.lineType) {
    // DOOR32.SYS: the line the door inherits. Handle -1 is what BBSes that
    // run doors on standard I/O write.
    local = *values.lineType == 0;
    int handle = static_cast<int>(values.handle.value_or(-1));
    if (!local && handle == -1) {
      FossilChooseLine(CallerLine::kStdio, -1);
    } else if (*values.lineType == 1) {
      FossilChooseLine(CallerLine::kSerialHandle, handle);
    } else if (*values.lineType == 2) {
      FossilChooseLine(CallerLine::kSocket, handle);
      // Synchronet's socket doors get a socket Synchronet passes the
      // caller's bytes on through, speaking telnet to the caller itself.
      if (row.rawSocketWriter != nullptr && values.writer &&
          Upper(*values.writer).find(row.rawSocketWriter) != std::string::npos) {
        FossilSocketIsRaw();
      }
    }
  } else {
    local = values.local.value_or(false);
  }
  DoorSession().LocalMode = local;
  // A remote call without a port of its own (a telnet caller) takes COM1:
  // its line is found as COM1's.
  int64_t port = values.port.value_or(0);
  DoorSession().ComPort = local ? 0 : static_cast<int16_t>(port > 0 ? port : 1);
  DoorSession().BaudRate = static_cast<int32_t>(speed);
  // No speed: unpaced, with the row's figure for the status bar.
  if (speed <= 0) DoorSession().Unpaced = true;
  if (!local && speed <= 0 && row.noSpeedFigure > 0) DoorSession().BaudRate = row.noSpeedFigure;
  if (values.time) {
    int64_t minutes = std::clamp<int64_t>(*values.time, INT16_MIN, INT16_MAX);
    ApplyTimeRule(static_cast<int16_t>(minutes));
  } else if (DoorSession().TimeLeft == 0) {
    DoorSession().TimeLeft = kUnknownTimeMinutes;
  }
  DoorSession().Graphics = values.ansi.value_or(false) ? 1 : 0;
  DoorSession().PageLength = PageLengthOfLines(values.pageLength.value_or(0));
  int64_t node = values.node ? *values.node : fileNode;
  if (DoorSession().NodeNumber == 0 && node > 0) DoorSession().NodeNumber = static_cast<int16_t>(node);
}

void WaitSeconds(int seconds) {
  int ticks = 0;
  // Uses up a change of second that came before the wait; otherwise it would count as the first
  // tick.
  SecondTick();
  while (ticks < seconds) {
    if (SecondTick()) {
      ++ticks;
    } else {
      DoorIdle();
    }
  }
}

// A drop file or its map refused: the console's line naming it, and the
// reason in the sysop's log and on standard error (a headless door's log
// may be the only other place, and the BBS keeps what its doors write there).
int RefuseDropFile(const std::string& path, const std::string& reason) {
  common::LogSysop(reason);
  if (!StandardErrorIsCallerLine()) platform::WriteStandardError("frothwit: " + reason + "\n");
  DoorLocalWriteLn("Error reading " + path + ".");
  return kExitStartupError;
}

// Reads the fields of the kind's row for the file at `path` (the variant
// its length picks, in `variant`), or of the row `mapped` a sysop's map
// made when it is not null; the fault ("line 3: expected ...") or a read
// error's text, empty when all went well.
std::string ReadRow(const char* kind, const DropLayoutRow* mapped, const std::string& path,
                    DropValues& values, const DropLayoutRow*& variant) {
  DropSource source;
  variant = mapped != nullptr ? mapped : &DropRowFor(kind, 0);
  if (int code = ReadSource(path, variant->form, source); code != 0) {
    const int err = platform::LastErrnoFor(code);
    return (err != 0 ? platform::SystemErrorText(err) : std::string(platform::DosErrorText(code))) +
           " (Error #" + std::to_string(code) + ")";
  }
  if (mapped == nullptr) variant = &DropRowFor(kind, SourceLength(source));
  FieldReader reader(source);
  values = ReadValues(*variant, reader);
  return reader.fault();
}

// The lines of a sysop's map, one more than a map may have at most so that
// an overlong one is told; 0 or the DOS result code of the read.
int ReadMapLines(const std::string& path, std::vector<std::string>& lines) {
  return ReadTextLines(path, static_cast<size_t>(kDropMapMostFileLines) + 1, lines);
}

// Opens the drop file as the reader's first step; false (told) when it
// does not open.
bool DropFileOpens(const std::string& path) {
  platform::TextReader probe;
  errno = 0;
  if (int code = platform::TextOpenRead(probe, path, platform::LineEnds::kCrOrLf); code != 0) {
    common::LogSysop("cannot open the drop file " + StartupReason(path, code, errno));
    ClearLocalScreen();
    DoorStatusLine(" Error opening " + path);
    return false;
  }
  platform::TextClose(probe);
  DoorStatusLine(" Reading door drop file " + path + ".");
  return true;
}

std::string KindShown(const DropLayoutRow& row) {
  return row.variant != nullptr ? std::string(row.kind) + " (" + row.variant + ")" : std::string(row.kind);
}

}  // namespace

std::string DropCallerName(const std::string& name) {
  // Control characters go first: the name is shown to other callers.
  std::string proper = ProperName(NameWithoutControls(name));
  if (proper.size() > 34) proper.resize(33);
  return proper;
}

int LoadDropFile(const std::string& path) {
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
  std::string named = SwitchWithPrefix("DROP:");
  if (!SwitchWithPrefix("DROPMAP:").empty()) {
    std::string mapPath = SwitchValue("DROPMAP:");
    std::string problem = mapPath.empty()  ? "/DROPMAP: names no map file (/DROPMAP:FILE)"
                          : !named.empty() ? "/" + named + " and /DROPMAP: both say how to read it; give one"
                                           : "";
    if (!problem.empty()) {
      DoorStatusLine(" Reading door drop file " + path + ".");
      return RefuseDropFile(path, "cannot read the drop file " + FullLinuxPath(path) + ": " + problem);
    }
    return ReadMappedDropFile(mapPath, path);
  }
  if (!named.empty()) {
    const char* kind = DropKindNamed(named.substr(5));
    if (kind == nullptr) {
      DoorStatusLine(" Reading door drop file " + path + ".");
      return RefuseDropFile(path, "cannot read the drop file " + FullLinuxPath(path) + ": /" + named +
                                      " names no kind of drop file the door knows (" + DropKindNames() + ")");
    }
    return ReadDropFile(kind, path);
  }
  return ReadDropFile(DropKindOfName(path), path);
}

int ReadDropFile(const char* kind, const std::string& path) {
  DoorSession().LocalMode = false;
  if (!DropFileOpens(path)) return kExitStartupError;
  std::string fullPath = FullLinuxPath(path);
  if (kind == nullptr) {
    return RefuseDropFile(path, "cannot read the drop file " + fullPath + ": " +
                                    platform::FileNameOf(platform::TranslateDosPath(path)) +
                                    " is not the name of a drop file the door knows (" + DropKindNames() +
                                    "); name its kind with /DROP:KIND");
  }
  const DropLayoutRow& row = DropRowFor(kind, 0);
  std::string prefix = "cannot read the drop file " + fullPath + " as ";
  if (row.refusal != nullptr) return RefuseDropFile(path, prefix + row.kind + ": " + row.refusal);
  DropValues values;
  if (row.companion != nullptr) {
    // The companion first: what this file holds replaces what both hold.
    std::string companion = FindCompanion(row, path);
    if (companion.empty()) {
      return RefuseDropFile(path,
                            prefix + row.kind + ": the " + row.companion +
                                " the BBS writes beside it (with the port and the time left) is not in " +
                                FullLinuxPath(platform::ParentOf(platform::TranslateDosPath(path))));
    }
    const char* companionKind = DropKindOfName(companion);
    DropValues beside;
    const DropLayoutRow* besideRow = nullptr;
    std::string fault = ReadRow(companionKind, nullptr, companion, beside, besideRow);
    if (!fault.empty()) {
      return RefuseDropFile(path, "cannot read the drop file " + FullLinuxPath(companion) + " as " +
                                      KindShown(*besideRow) + " (beside " + row.kind + "): " + fault);
    }
    const DropLayoutRow* variant = nullptr;
    std::string ownFault = ReadRow(kind, nullptr, path, values, variant);
    if (!ownFault.empty()) return RefuseDropFile(path, prefix + KindShown(*variant) + ": " + ownFault);
    values.node = beside.node;
    values.port = beside.port;
    values.local = beside.local;
    values.time = beside.time;
    ApplyValues(*variant, values, NodeOfDorInfoName(companion));
    return kDoorContinue;
  }
  const DropLayoutRow* variant = nullptr;
  std::string fault = ReadRow(kind, nullptr, path, values, variant);
  if (!fault.empty()) return RefuseDropFile(path, prefix + KindShown(*variant) + ": " + fault);
  ApplyValues(*variant, values, variant->nodeFromFileName ? NodeOfDorInfoName(path) : 0);
  return kDoorContinue;
}

int ReadMappedDropFile(const std::string& mapPath, const std::string& path) {
  DoorSession().LocalMode = false;
  if (!DropFileOpens(path)) return kExitStartupError;
  std::string fullMap = FullLinuxPath(mapPath);
  std::vector<std::string> mapLines;
  errno = 0;
  if (int code = ReadMapLines(mapPath, mapLines); code != 0) {
    return RefuseDropFile(mapPath, "cannot read the drop-file map " + StartupReason(mapPath, code, errno) +
                                       " (given with /DROPMAP:)");
  }
  DropLayoutRow row;
  std::string mapFault;
  if (!DropRowFromMap(mapLines, row, mapFault)) {
    return RefuseDropFile(mapPath, "cannot use the drop-file map " + fullMap + ": " + mapFault);
  }
  DropValues values;
  const DropLayoutRow* variant = nullptr;
  std::string fault = ReadRow(row.kind, &row, path, values, variant);
  if (!fault.empty()) {
    return RefuseDropFile(path, "cannot read the drop file " + FullLinuxPath(path) + " as the map " +
                                    fullMap + " describes it: " + fault);
  }
  ApplyValues(row, values, 0);
  return kDoorContinue;
}
