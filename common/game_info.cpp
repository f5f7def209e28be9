// Reading and stamping GAMEINFO.FW.
#include "common/game_info.h"

#include "platform/files/dos_files.h"

std::string ReadGameInfo(std::string_view path) {
  platform::TextReader reader;
  if (platform::TextOpenRead(reader, path, platform::LineEnds::kCrOrLf) != platform::kDosOk)
    return "00/00/0000";
  std::string line;
  if (platform::TextReadLine(reader, line) != platform::kDosOk) line.clear();  // matches no month either
  platform::TextClose(reader);
  return line;
}

int WriteGameInfo(std::string_view date, std::string_view path) {
  platform::TextWriter writer;
  int result = platform::TextCreate(writer, path);
  if (result != platform::kDosOk) return result;
  int written = platform::TextWriteLine(writer, date);
  int committed = platform::TextCommit(writer);  // after a failed write: the old file stays
  return written != platform::kDosOk ? written : committed;
}
