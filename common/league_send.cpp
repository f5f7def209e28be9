/*
 * Turns a board's player file into one signed standings packet and queues it for the hub.
 * SendStandings reads the configuration first, then takes the lock and keys through
 * BeginLeagueWork, and only then gathers players, draws a serial, writes the packet and lists it
 * for the mailer. Each step stops the run on failure, with the reason in `problem`.
 */
#include "common/league_send.h"

#include <algorithm>

#include "common/game_info.h"
#include "common/league_config.h"
#include "common/league_keys.h"
#include "common/league_outbound.h"
#include "common/league_packet.h"
#include "common/league_table.h"
#include "common/league_toss.h"
#include "common/player_scan.h"
#include "common/record_file.h"
#include "common/sysop_log.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"

namespace common {

namespace {

constexpr int kLockWaitMs = 30000;

bool CollectPlayers(std::string_view dir, std::vector<LeaguePlayer>& players, std::string& problem) {
  std::string path = platform::AbsolutePath(platform::JoinPath(dir, kPlayersFileName));
  PlayerFile file;
  if (int code = OpenPlayerFile(file, path); code != 0) {
    problem = FileCodeReason(path, code);
    return false;
  }
  int code = ScanPlayerScores(file, [&players](std::string_view name, int32_t score, int32_t totalBeers) {
    // Keeps the low 16 bits as a signed value, so 40000 beers become -25536 and 65536 become 0.
    int16_t beers = static_cast<int16_t>(static_cast<uint16_t>(totalBeers & 0xFFFF));
    if (name.empty() || (score == 0 && beers == 0)) return;
    players.push_back(LeaguePlayer{std::string(name.substr(0, kPlayerNameCapacity)), score, beers});
  });
  // Closed before the scan's code is looked at, so a failed scan releases the file too.
  ClosePlayerFile(file);
  if (code != 0) {
    problem = FileCodeReason(path, code);
    return false;
  }
  if (players.size() > static_cast<size_t>(kLeaguePlayerLimit)) players.resize(kLeaguePlayerLimit);
  std::stable_sort(players.begin(), players.end(), PlayerRanksAbove);
  return true;
}

}  // namespace

// A date of 03/15/2024 gives "2024-03"; a short, differently separated or out-of-range date falls
// through to the clock's month.
std::string StandingsMonth(std::string_view dir) {
  std::string date = ReadGameInfo(platform::JoinPath(dir, kGameInfoFileName));  // MM/DD/YYYY
  if (date.size() >= 10 && date[2] == '/' && date[5] == '/') {
    std::string month = date.substr(6, 4) + "-" + date.substr(0, 2);
    if (ValidLeagueMonth(month)) return month;
  }
  return LeagueMonthNow();
}

bool SendStandings(std::string_view dir, SendResult& result, std::string& problem, int busyWaitMs) {
  LeagueConfig config;
  if (!ReadLeagueConfig(dir, config, problem)) return false;
  if (config.hub) {
    problem = "this is a hub: a hub sends its table when it tosses";
    return false;
  }
  platform::HeldLock lock;
  LeagueKeyPair keys;
  if (!BeginLeagueWork(dir, kLockWaitMs, lock, keys, problem)) return false;
  StandingsPacket packet;
  packet.from = config.address;
  packet.to = config.hubAddress;
  packet.month = StandingsMonth(dir);
  // Players are read before a serial is drawn, so an unreadable player file uses none up.
  if (!CollectPlayers(dir, packet.players, problem)) return false;
  packet.serial = NextLeagueSerial(dir, problem);
  if (packet.serial == 0) return false;
  std::string spool = platform::AbsolutePath(LeagueWorkPath(dir, "out"));
  // The prefix, such as "s2024-03-", is shared by the month's packets, while the random part keeps
  // their file names apart.
  std::string prefix = platform::JoinPath(spool, "s" + packet.month + "-");
  std::string path = prefix + RandomHexName(4) + kLeaguePacketExtension;
  if (int err = platform::WriteWholeFile(path, MakeStandingsPacket(packet, keys)); err != 0) {
    problem = path + ": " + platform::SystemErrorText(err);
    platform::RemoveFile(path);
    return false;
  }
  // The packet must be on disk before it is listed; if listing fails, the file is removed again.
  if (!QueueForMailer(config, config.hubAddress, path, prefix, problem, busyWaitMs)) {
    platform::RemoveFile(path);
    return false;
  }
  result.month = packet.month;
  result.players = static_cast<int>(packet.players.size());
  result.packet = path;
  return true;
}

}  // namespace common
