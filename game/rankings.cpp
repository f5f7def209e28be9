#include "game/rankings.h"

#include <string>

#include "common/player_scan.h"
#include "common/sysop_log.h"
#include "door/display_file.h"
#include "door/door_console.h"
#include "game/game_screens.h"
#include "game/game_state.h"
#include "game/rankings_table.h"
#include "platform/files/dos_files.h"

namespace {

// A bulletin that cannot be written keeps its old contents; the sysop's log
// says why.
void WriteBulletin(const std::string& path, const std::string& text) {
  platform::TextWriter writer;
  int result = platform::TextCreate(writer, path);
  if (result == 0) {
    platform::TextWrite(writer, text);
    result = platform::TextCommit(writer);
  }
  if (result != 0)
    common::LogSysopF("rankings bulletin not written: %s", common::FileCodeReason(path, result).c_str());
}

}  // namespace

void RebuildBulletins() {
  RankingTable table;
  StartRanking(table);
  // Read errors end the pass; the list holds the players read before it.
  ScanPlayerScores(Game.Players, [&table](std::string_view name, int32_t score, int32_t totalBeers) {
    OfferToRanking(table, name, score, totalBeers);
  });
  WriteBulletin(Game.Config.AnsiBulletin, AnsiBulletinText(table, Game.ProductLine));
  WriteBulletin(Game.Config.AsciiBulletin, AsciiBulletinText(table, Game.ProductLine));
}

void WriteRankings() {
  SaveCurrentPlayer();
  RebuildBulletins();
  DoorShowFile(AnsiMode() ? Game.Config.AnsiBulletin : Game.Config.AsciiBulletin, true);
  DoorPressAnyKey();
  if (AnsiMode()) DoorWrite("\033[0;37m");
}
