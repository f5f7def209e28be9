#include "game/monthly_reset.h"

#include <string>

#include "common/game_info.h"
#include "common/player_scan.h"
#include "common/sysop_log.h"
#include "game/game_state.h"
#include "platform/files/dos_files.h"
#include "screenkit/time_text.h"

bool SameMonth(std::string_view stamp, std::string_view today) {
  return stamp.substr(0, 2) == today.substr(0, 2);
}

namespace {

// GAMEINFO.FW stamped with today; a failure keeps the old file and is logged.
void StampToday(const std::string& today) {
  int result = WriteGameInfo(today);
  if (result != 0)
    common::LogSysopF("game date not stamped: %s", common::FileCodeReason(kGameInfoFileName, result).c_str());
}

}  // namespace

void CheckNewMonth() {
  // The month lock: PLAYERS.DAT's whole-file lock, which every node's check
  // and stamp take and under which the counters are cleared.
  bool locked = LockPlayerFile(Game().Players) == 0;
  std::string today = DateStr();
  if (!SameMonth(ReadGameInfo(), today)) {
    if (Game().Config.MonthlyReset) MonthlyResetScores();
    StampToday(today);
  }
  if (locked) UnlockPlayerFile(Game().Players);
}

void MonthlyResetScores() {
  // A failed copy leaves the old OLDSCORE file and does not stop the reset.
  platform::CopyFileKeepTime(Game().Config.AsciiBulletin, kOldAsciiScores);
  platform::CopyFileKeepTime(Game().Config.AnsiBulletin, kOldAnsiScores);
  ClearMonthlyCounters(Game().Players);
  ClearMonthlyCounters(Game().Player);
}

void StampGameInfo() {
  // PLAYERS.DAT is closed by now; it is opened once more only for its lock.
  PlayerFile lockHolder;
  bool opened = OpenPlayerFile(lockHolder) == 0;
  bool locked = opened && LockPlayerFile(lockHolder) == 0;
  std::string today = DateStr();
  if (!Game().Config.MonthlyReset || SameMonth(ReadGameInfo(), today)) StampToday(today);
  if (locked) UnlockPlayerFile(lockHolder);
  if (opened) ClosePlayerFile(lockHolder);
}
