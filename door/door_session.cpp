/*
 * Supplies colour sequences indexed by PC colour number, and page lengths from screen line counts.
 */
#include "door/door_session.h"

// Each entry starts with 0 or 1; the 0 also resets the background, so send the foreground first.
const char* const kAnsiForeTable[16] = {
    "\033[0;30m", "\033[0;34m", "\033[0;32m", "\033[0;36m", "\033[0;31m", "\033[0;35m",
    "\033[0;33m", "\033[0;37m", "\033[1;30m", "\033[1;34m", "\033[1;32m", "\033[1;36m",
    "\033[1;31m", "\033[1;35m", "\033[1;33m", "\033[1;37m",
};

const char* const kAnsiBackTable[8] = {
    "\033[40m", "\033[44m", "\033[42m", "\033[46m", "\033[41m", "\033[45m", "\033[43m", "\033[47m",
};

uint8_t PageLengthOfLines(int64_t lines) {
  constexpr uint8_t kDefaultPageLength = 24;
  // 300 lines give 44; 256 gives 0, hence the default.
  uint8_t pageLength = lines > 0 ? static_cast<uint8_t>(lines & 0xFF) : 0;
  return pageLength != 0 ? pageLength : kDefaultPageLength;
}
