// Reading and writing FROTHWIT.CFG.
#include "common/game_config.h"

#include <string>

#include "common/val.h"
#include "platform/files/dos_files.h"

namespace {

char UpperFirst(const std::string& line) {
  if (line.empty()) return '\0';
  char c = line[0];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The number at the start of a line, Pascal's Read: blanks, then one token.
bool ReadNumberToken(const std::string& line, int32_t low, int32_t high, int32_t& value) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  int32_t number;
  // The empty token is tested first, so a blank line fails without calling Val, and `number` is
  // used only after Val has returned 0.
  if (end == start || common::Val(std::string_view(line).substr(start, end - start), number) != 0) {
    value = 0;
    return false;
  }
  if (number < low || number > high) {
    value = 0;
    return false;
  }
  value = number;
  return true;
}

}  // namespace

GameConfig DefaultGameConfig() { return GameConfig{}; }

std::vector<std::string> ClampDoorSettings(GameConfig& config) {
  std::vector<std::string> notes;
  // The value as read is kept apart, because the field is overwritten before the note quotes both:
  // 1200 becomes 999, and the note names 1200 and 999.
  const int16_t minutes = config.MinutesAllowed;
  if (minutes < 0 || minutes > kMaxMinutesAllowed) {
    config.MinutesAllowed = minutes < 0 ? 0 : kMaxMinutesAllowed;
    notes.push_back("line 6: time allowed " + std::to_string(minutes) + " is out of range 0-" +
                    std::to_string(kMaxMinutesAllowed) + ", " + std::to_string(config.MinutesAllowed) +
                    " is used");
  }
  return notes;
}

GameConfigStatus ReadGameConfig(GameConfig& config, std::string_view path) {
  GameConfigStatus status;
  platform::TextReader reader;
  int opened = platform::TextOpenRead(reader, path, platform::LineEnds::kCrOrLf);
  if (opened != platform::kDosOk) {
    status.code = opened;
    status.openFailed = true;
    return status;
  }

  std::string lines[8];
  int present = 0;        // lines the file really has
  int longLine = 0;       // the first line cut at the line limit
  int64_t longBytes = 0;  // its length with its line end
  for (int i = 0; i < 8; ++i) {
    // The end is tested before the read, as reading the last line already brings the reader there.
    // A file of two lines leaves `present` at 2, while the loop still runs to 8.
    if (!platform::TextEof(reader)) present = i + 1;
    int64_t before = reader.consumed;
    int result = platform::TextReadLine(reader, lines[i]);
    // Only the first failure is recorded; later lines are still read so that their fields can be
    // filled.
    if (result != platform::kDosOk && status.code == 0) {
      status.code = result;
      status.line = i + 1;
    }
    int64_t bytes = reader.consumed - before;
    // The 2 leaves room for CR LF: a line of exactly kMaxTextLine characters with both end bytes
    // is not too long.
    if (longLine == 0 && bytes > static_cast<int64_t>(platform::kMaxTextLine) + 2) {
      longLine = i + 1;
      longBytes = bytes;
    }
  }
  platform::TextClose(reader);

  auto failLine = [&status](int line) {
    if (status.code != 0) return;
    status.code = platform::kDosInvalidNumber;
    status.line = line;
  };
  // Missing lines are empty here, so these four fields then become empty texts and do not keep
  // their earlier values.
  config.BbsName = lines[0].substr(0, kConfigTextKept);
  config.SysopName = lines[1].substr(0, kConfigTextKept);
  config.AsciiBulletin = lines[2].substr(0, kConfigTextKept);
  config.AnsiBulletin = lines[3].substr(0, kConfigTextKept);
  config.ForceFossil = UpperFirst(lines[4]) != 'N';
  int32_t minutes;
  // ReadNumberToken sets `minutes` on failure too, to 0, so the cast below never works on an unset
  // value.
  if (!ReadNumberToken(lines[5], INT16_MIN, INT16_MAX, minutes)) failLine(6);
  config.MinutesAllowed = static_cast<int16_t>(minutes);
  config.MonthlyReset = UpperFirst(lines[6]) == 'Y';
  if (!ReadNumberToken(lines[7], INT32_MIN, INT32_MAX, config.ReservedNumber)) failLine(8);
  // A failure at a number line is often the fault of a line before it: a
  // file cut short, or one line of garbage where eight were written.
  if (status.code != 0) {
    int firstMissing = present + 1;
    if (longLine != 0 && longLine <= firstMissing) {
      status.problemLine = longLine;
      status.problem = "line " + std::to_string(longLine) + " is " + std::to_string(longBytes) +
                       " bytes long, more than a line holds (" + std::to_string(platform::kMaxTextLine) +
                       " characters)";
    } else if (present == 0) {
      status.problemLine = 1;
      status.problem = "the file is empty; it must hold eight lines";
    } else if (present < 8) {
      status.problemLine = firstMissing;
      status.problem = "the file ends after line " + std::to_string(present) + "; it must hold eight lines";
    }
  }
  return status;
}

GameConfigStatus WriteGameConfig(const GameConfig& config, std::string_view path) {
  GameConfigStatus status;
  platform::TextWriter writer;
  int created = platform::TextCreate(writer, path);
  if (created != platform::kDosOk) {
    status.code = created;
    status.openFailed = true;
    return status;
  }
  // The order here is the file format: ReadGameConfig finds each setting by its line position
  // alone.
  const std::string lines[] = {config.BbsName,
                               config.SysopName,
                               config.AsciiBulletin,
                               config.AnsiBulletin,
                               config.ForceFossil ? "Y" : "N",
                               std::to_string(config.MinutesAllowed),
                               config.MonthlyReset ? "Y" : "N",
                               std::to_string(config.ReservedNumber)};
  // The first failed line ends the writing; the commit reports it and keeps the old file.
  for (const std::string& line : lines)
    if (platform::TextWriteLine(writer, line) != platform::kDosOk) break;
  status.code = platform::TextCommit(writer);
  return status;
}
