/*
 * Keeps the hub's record of standings, by month and then by board address, and ranks it into the
 * league table. ReadHubRecord loads the record from JSON, OfferStandings puts a board's newer
 * summary in place of its older one, BuildLeagueTable ranks one month, and WriteHubRecord stores
 * the record again. The functions share no state beyond the record passed to them.
 * PlayerRanksAbove is the one order for players, both within a board and across the league.
 */
#include "common/league_table.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"

namespace common {

namespace {

using nlohmann::json;

// The record is this program's own file, written by it alone; names are
// kept as the packets' JSON carries them (bytes as U+0000..U+00FF).
json PlayersJson(const std::vector<LeaguePlayer>& players) {
  json list = json::array();
  for (const LeaguePlayer& player : players) {
    std::string text;
    for (unsigned char c : player.name) {
      if (c < 0x80) {
        text += static_cast<char>(c);
      } else {
        // Bytes from 0x80 up become two-byte UTF-8, since the JSON library's dump() throws on
        // invalid UTF-8. 0xE1 is written as C3 A1.
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    list.push_back(json::array({text, player.score, player.beers}));
  }
  return list;
}

// Appends to `players` as it goes, so after a false return the list may hold the entries read
// before the bad one.
bool PlayersFromJson(const json& list, std::vector<LeaguePlayer>& players) {
  if (!list.is_array()) return false;
  for (const json& entry : list) {
    // Types are checked before any value is fetched, because the library throws when a value is
    // fetched as the wrong type.
    if (!entry.is_array() || entry.size() != 3 || !entry[0].is_string() || !entry[1].is_number_integer() ||
        !entry[2].is_number_integer())
      return false;
    const std::string& text = entry[0].get_ref<const std::string&>();
    LeaguePlayer player;
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c >= 0x80 && i + 1 < text.size()) {
        // Undoes the two-byte form and steps over the second byte: C3 A1 gives 0xC0 | 0x21, which
        // is 0xE1 again.
        player.name += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
      } else {
        player.name += static_cast<char>(c);
      }
    }
    player.score = entry[1].get<int32_t>();
    player.beers = entry[2].get<int16_t>();
    players.push_back(std::move(player));
  }
  return true;
}

// Relies on `best` being sorted best first; a board with fewer players sums what it has. The sum
// is 64-bit because five int32 scores can exceed 32 bits.
int64_t BestFive(const BoardMonth& board) {
  int64_t sum = 0;
  for (size_t i = 0; i < board.best.size() && i < static_cast<size_t>(kLeagueBestOfBoard); ++i)
    sum += board.best[i].score;
  return sum;
}

}  // namespace

// With equal scores the fewer beers rank higher: 500 points with 3 beers beat 500 with 7. Names
// settle the rest, and identical players give false both ways, as the standard sorts require.
bool PlayerRanksAbove(const LeaguePlayer& a, const LeaguePlayer& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.beers != b.beers) return a.beers < b.beers;
  return a.name < b.name;
}

std::string HubRecordPath(std::string_view dir) {
  return platform::JoinPath(platform::JoinPath(dir, kLeagueWorkDir), "standings.json");
}

// A record file that does not exist yet counts as an empty record and succeeds; an unreadable or
// malformed one fails.
bool ReadHubRecord(std::string_view dir, HubRecord& record, std::string& problem) {
  record = HubRecord{};
  std::string path = HubRecordPath(dir);
  if (!platform::PathExists(path)) return true;
  std::string text;
  if (int err = platform::ReadWholeFile(path, text); err != 0) {
    problem = path + ": " + platform::SystemErrorText(err);
    return false;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
  // catches.
  json root = json::parse(text, nullptr, false);
  bool good =
      !root.is_discarded() && root.is_object() && root.contains("months") && root["months"].is_object();
  if (good) {
    for (const auto& month : root["months"].items()) {
      if (!month.value().is_object()) good = false;
      for (const auto& board : month.value().items()) {
        const json& entry = board.value();
        BoardMonth kept;
        if (!good || !entry.is_object() || !entry.contains("serial") || !entry.contains("players") ||
            !entry.contains("best") || !entry["serial"].is_number_integer() ||
            !entry["players"].is_number_integer() || !PlayersFromJson(entry["best"], kept.best)) {
          // The break leaves only the inner loop; `good` stays false, so boards of later months
          // are refused at their first entry.
          good = false;
          break;
        }
        kept.serial = entry["serial"].get<int64_t>();
        kept.players = entry["players"].get<int32_t>();
        record.months[month.key()][board.key()] = std::move(kept);
      }
    }
  }
  if (!good) {
    problem = path + ": not the league's standings record (damaged?)";
    // Drops the boards already loaded, so a caller never gets half a record.
    record = HubRecord{};
    return false;
  }
  return true;
}

int WriteHubRecord(std::string_view dir, const HubRecord& record, std::string_view oldestKept) {
  json months = json::object();
  for (const auto& [month, boards] : record.months) {
    // Text order is date order for "YYYY-MM": "2023-12" sorts before "2024-01". Older months are
    // left out of the file but stay in `record`.
    if (month < oldestKept) continue;
    json entries = json::object();
    for (const auto& [address, kept] : boards)
      entries[address] = {
          {"serial", kept.serial}, {"players", kept.players}, {"best", PlayersJson(kept.best)}};
    months[month] = std::move(entries);
  }
  json root = {{"version", 1}, {"months", std::move(months)}};
  platform::TextWriter writer;
  int result = platform::TextCreate(writer, HubRecordPath(dir));
  if (result != 0) return result;
  int written = platform::TextWrite(writer, root.dump() + "\n");
  result = platform::TextCommit(writer);
  // The commit runs even after a failed write, and the write's error is then the one returned.
  return written != 0 ? written : result;
}

// `players` counts the whole packet while `best` keeps at most kLeagueTopPlayers. That is enough
// for the league table, which has no more places than that for one board to fill.
BoardMonth SummariseStandings(const StandingsPacket& packet) {
  BoardMonth summary;
  summary.serial = packet.serial;
  summary.players = static_cast<int32_t>(packet.players.size());
  size_t keep = std::min(packet.players.size(), static_cast<size_t>(kLeagueTopPlayers));
  summary.best.resize(keep);
  // Sorts while copying, so the result does not depend on the packet's own order.
  std::partial_sort_copy(packet.players.begin(), packet.players.end(), summary.best.begin(),
                         summary.best.end(), PlayerRanksAbove);
  return summary;
}

Offered OfferStandings(HubRecord& record, const std::string& month, const FtnAddress& board,
                       BoardMonth summary) {
  BoardMonth& kept = record.months[month][FtnAddressText(board)];
  // An equal serial is refused too, so a packet delivered twice counts once. With 12 kept, 9 and
  // 12 are turned away and 13 replaces the whole summary.
  if (summary.serial <= kept.serial) return Offered::kNotNewer;
  kept = std::move(summary);
  return Offered::kCounted;
}

Offered OfferStandings(HubRecord& record, const StandingsPacket& packet) {
  return OfferStandings(record, packet.month, packet.from, SummariseStandings(packet));
}

LeagueTable BuildLeagueTable(const HubRecord& record, const LeagueConfig& config, const std::string& month,
                             int64_t serial) {
  LeagueTable table;
  table.from = config.address;
  table.league = config.name;
  table.month = month;
  table.serial = serial;
  auto found = record.months.find(month);
  // A month without standings still gives a table with its header fields set and both lists empty.
  if (found == record.months.end()) return table;
  for (const auto& [addressText, kept] : found->second) {
    FtnAddress address;
    if (!ParseFtnAddress(addressText, address)) continue;
    const LeagueMember* member = FindMember(config, address);
    if (member == nullptr) continue;  // no longer a member: not in the table
    table.boards.push_back(TableBoard{address, member->name, BestFive(kept), kept.players});
    for (const LeaguePlayer& player : kept.best) table.players.push_back(TablePlayer{player, address});
  }
  std::sort(table.boards.begin(), table.boards.end(), [](const TableBoard& a, const TableBoard& b) {
    if (a.bestFive != b.bestFive) return a.bestFive > b.bestFive;
    // Ties are settled by address as text, not by number, so 21:1/101 comes before 21:1/99.
    return FtnAddressText(a.address) < FtnAddressText(b.address);
  });
  // The player order is asked both ways; only when neither ranks above the other does the board's
  // address decide, which keeps the result the same from run to run.
  auto above = [](const TablePlayer& a, const TablePlayer& b) {
    if (PlayerRanksAbove(a.player, b.player)) return true;
    if (PlayerRanksAbove(b.player, a.player)) return false;
    return FtnAddressText(a.board) < FtnAddressText(b.board);
  };
  // Limited to the players present, since partial_sort must not be given a middle beyond the end.
  size_t keep = std::min(table.players.size(), static_cast<size_t>(kLeagueTopPlayers));
  std::partial_sort(table.players.begin(), table.players.begin() + static_cast<std::ptrdiff_t>(keep),
                    table.players.end(), above);
  table.players.resize(keep);
  return table;
}

}  // namespace common
