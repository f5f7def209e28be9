#include "game/rankings.h"

#include <string>

#include "common/game_config.h"
#include "common/game_info.h"
#include "common/league_bulletins.h"
#include "common/league_send.h"
#include "common/player_scan.h"
#include "common/sysop_log.h"
#include "door/display_file.h"
#include "door/door_console.h"
#include "door/input_watch.h"
#include "game/game_screens.h"
#include "game/game_state.h"
#include "game/rankings_table.h"
#include "platform/files/dos_files.h"

namespace {

// The door's own files, which a bulletin path must never name: a mistyped
// setting would otherwise replace the players with the rankings.
bool NamesOwnFile(const std::string& path, std::string& which) {
  const std::string own[] = {kPlayersFileName,  kQuestionFileName, kConfigFileName,
                             kGameInfoFileName, "LOCK.FW",         common::CurrentSysopLog().path};
  for (const std::string& name : own) {
    if (!name.empty() && platform::SameDosFile(path, name)) {
      which = name;
      return true;
    }
  }
  return false;
}

// Bulletins are written only as regular files that are not the door's own;
// anything else is refused with a log line. A bulletin that cannot be
// written keeps its old contents; the sysop's log says why.
void WriteBulletin(const std::string& path, const std::string& text) {
  std::string which;
  if (NamesOwnFile(path, which)) {
    common::LogSysopF("rankings bulletin %s refused: it is the door's own file %s", path.c_str(),
                      which.c_str());
    return;
  }
  std::string refusal = platform::WriteRefusal(platform::ResolveDosPath(path));
  if (!refusal.empty()) {
    common::LogSysopF("rankings bulletin %s refused: %s", path.c_str(), refusal.c_str());
    return;
  }
  platform::TextWriter writer;
  int result = platform::TextCreate(writer, path);
  if (result == 0) {
    int written = platform::TextWrite(writer, text);
    result = platform::TextCommit(writer);  // after a failed write the old bulletin stays
    if (written != 0) result = written;
  }
  if (result != 0)
    common::LogSysopF("rankings bulletin not written: %s", common::FileCodeReason(path, result).c_str());
}

}  // namespace

void RebuildBulletins() {
  RankingTable table;
  StartRanking(table);
  // Read errors end the pass; the list holds the players read before it.
  int scanned =
      ScanPlayerScores(Game().Players, [&table](std::string_view name, int32_t score, int32_t totalBeers) {
        OfferToRanking(table, name, score, totalBeers);
      });
  if (scanned != 0)
    common::LogSysop("rankings from the players read so far: " +
                     common::FileCodeReason(kPlayersFileName, scanned));
  WriteBulletin(Game().Config.AnsiBulletin, AnsiBulletinText(table, Game().ProductLine));
  WriteBulletin(Game().Config.AsciiBulletin, AsciiBulletinText(table, Game().ProductLine));
}

void WriteRankings() {
  SaveCurrentPlayer();
  RebuildBulletins();
  DoorShowFile(AnsiMode() ? Game().Config.AnsiBulletin : Game().Config.AsciiBulletin, true);
  DoorPressAnyKey();
  if (AnsiMode()) DoorWrite("\033[0;37m");
}

void ShowLeagueRankings() {
  DoorShowFile(AnsiMode() ? common::kLeagueAnsiBulletin : common::kLeagueAsciiBulletin, true);
  DoorPressAnyKey();
  if (AnsiMode()) DoorWrite("\033[0;37m");
}

void SendLeagueStandings() {
  common::SendResult result;
  std::string problem;
  // The caller's BBS waits for the door to end: a mailer's session with
  // the hub is waited for a short while only (the next call sends again).
  constexpr int kDoorBusyWaitMs = 2000;
  if (!common::SendStandings(".", result, problem, kDoorBusyWaitMs))
    common::LogSysop("league standings not sent: " + problem);
}
