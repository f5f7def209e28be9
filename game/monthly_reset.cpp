#include "game/monthly_reset.h"

#include <string>

#include "common/file_lock_guard.h"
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

// The OLDSCORE copy of last month's bulletin. A bulletin not written yet has
// nothing to keep; any other failure leaves the old copy, and the sysop
// hears of it.
void KeepOldScores(const std::string& bulletin, const char* oldScores) {
  int code = platform::CopyFileKeepTime(bulletin, oldScores);
  if (code != platform::kDosOk && code != platform::kDosFileNotFound)
    common::LogSysop("last month's bulletin not kept as " + std::string(oldScores) + ": " +
                     common::FileCodeReason(bulletin, code));
}

}  // namespace

void CheckNewMonth() {
  // The month lock: PLAYERS.DAT's whole-file lock, which every node's check
  // and stamp take and under which the counters are cleared.
  // Without it (a file that cannot be locked) the check goes on unlocked.
  FileLockGuard lock(Game().Players);
  std::string today = DateStr();
  if (!SameMonth(ReadGameInfo(), today)) {
    if (Game().Config.MonthlyReset) MonthlyResetScores();
    StampToday(today);
  }
}

void MonthlyResetScores() {
  // A failed copy leaves the old OLDSCORE file and does not stop the reset.
  KeepOldScores(Game().Config.AsciiBulletin, kOldAsciiScores);
  KeepOldScores(Game().Config.AnsiBulletin, kOldAnsiScores);
  if (int code = ClearMonthlyCounters(Game().Players); code != 0)
    common::LogSysop("monthly reset not finished: " + common::FileCodeReason(kPlayersFileName, code));
  ClearMonthlyCounters(Game().Player);
}

void StampGameInfo() {
  // PLAYERS.DAT is closed by now; it is opened once more only for its lock.
  PlayerFile lockHolder;
  bool opened = OpenPlayerFile(lockHolder) == 0;
  {
    FileLockGuard lock(lockHolder);  // not taken when the file did not open: stamped all the same
    std::string today = DateStr();
    if (!Game().Config.MonthlyReset || SameMonth(ReadGameInfo(), today)) StampToday(today);
  }
  if (opened) ClosePlayerFile(lockHolder);
}
