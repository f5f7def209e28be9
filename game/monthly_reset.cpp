// STAND-IN for the monthly reset: it will be replaced by the full reset.
#include "game/monthly_reset.h"

#include "platform/dos_files.h"
#include "screenkit/time_text.h"

void CheckNewMonth() {}

void StampGameInfo() {
  platform::TextWriter writer;
  if (platform::TextCreate(writer, "GAMEINFO.FW") != 0) return;
  platform::TextWriteLine(writer, DateStr());
  platform::TextCommit(writer);
}
