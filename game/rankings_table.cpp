/*
 * Turns a stream of players into a top-ten list and renders that list as bulletin text.
 * StartRanking must run first, because OfferToRanking compares against entries already in place
 * and relies on their order. Both bulletin functions only read the table and share EntryLine, so
 * their columns stay alike.
 */
#include "game/rankings_table.h"

#include <utility>

#include "common/records.h"

namespace {

constexpr const char* kHeader = "Name                                     Score     Beers   Percent";
constexpr const char* kUnderline = "=================================== ========== ========= =========";
constexpr const char* kLineEnd = "\r\n";

// A number right-aligned in a field, written in full when wider.
std::string RightAligned(int64_t value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() >= width) return digits;
  return std::string(width - digits.size(), ' ') + digits;
}

std::string NameColumn(const std::string& name) {
  // Cutting at 37 but padding to 38 leaves at least one blank after the longest name.
  std::string column = name.substr(0, 37);
  column.resize(38, ' ');
  return column;
}

std::string ProductIndent(std::string_view productLine) {
  // Centres on 80 columns: 31 characters get 40 - 15 = 25 blanks, and an overlong line gets none.
  int blanks = 40 - static_cast<int>(productLine.size() / 2);
  return std::string(blanks > 0 ? blanks : 0, ' ');
}

struct EntryColors {
  const char* name;
  const char* score;
  const char* beers;
  const char* percent;
};

// Fields end at columns 46, 56 and 66, under the header's titles, unless a number outgrows its
// width.
std::string EntryLine(const RankEntry& entry, const EntryColors& colors) {
  std::string line = colors.name + NameColumn(entry.Name);
  line += colors.score + RightAligned(entry.Score, 8);
  line += colors.beers + RightAligned(entry.Beers, 10);
  line += colors.percent + RightAligned(RankPercent(entry.Score, entry.Beers), 9) + "%";
  return line;
}

}  // namespace

void StartRanking(RankingTable& table) {
  // The spare entry is filled too. With every score at 0, a player needs at least 1 point to be
  // listed.
  for (RankEntry& entry : table.Entries) entry = RankEntry{"Waiting", 0, 0};
}

void OfferToRanking(RankingTable& table, std::string_view name, int32_t score, int32_t totalBeers) {
  // Only a score above the tenth entry's can move up from the spare entry.
  if (score <= table.Entries[kRankedPlayers - 1].Score) return;
  RankEntry& spare = table.Entries[kRankedPlayers];
  // A name stored before control characters were refused is listed
  // without them, so it cannot drive the terminal of whoever reads the list.
  spare.Name = NameWithoutControls(name);
  spare.Score = score;
  // Keeps the low 16 bits, so 40000 beers become -25536.
  spare.Beers = static_cast<int16_t>(static_cast<uint16_t>(totalBeers & 0xFFFF));
  // One upward pass is enough since entries 0 to 9 are already sorted. The player pushed out lands
  // in the spare entry, to be overwritten by the next offer.
  for (int j = kRankedPlayers - 1; j >= 0; --j) {
    if (table.Entries[j + 1].Score > table.Entries[j].Score)
      std::swap(table.Entries[j], table.Entries[j + 1]);
  }
}

std::string AsciiBulletinText(const RankingTable& table, std::string_view productLine) {
  const EntryColors plain{"", "", "", ""};
  std::string text = kLineEnd;
  text += ProductIndent(productLine) + std::string(productLine) + kLineEnd;
  text += std::string(34, ' ') + "Top Belchers" + kLineEnd;
  text += kLineEnd;
  text += std::string(kHeader) + kLineEnd;
  text += std::string(kUnderline) + kLineEnd;
  for (int i = 0; i < kRankedPlayers; ++i) text += EntryLine(table.Entries[i], plain) + kLineEnd;
  text += kLineEnd;
  return text;
}

std::string AnsiBulletinText(const RankingTable& table, std::string_view productLine) {
  // The leading 0 in the name's colour drops the header's background and the previous percent's
  // bold.
  const EntryColors ansi{"\033[0;32m", "\033[1;31m", "\033[0;35m", "\033[1;34m"};
  // ESC[K paints the rest of a row in the current background, so blue lasts until the header
  // changes it.
  std::string text = std::string("\033[0m\033[2J\033[1;37m\033[44m\033[K") + kLineEnd;
  text += ProductIndent(productLine) + std::string(productLine) + "\033[K" + kLineEnd;
  text += std::string(34, ' ') + "Top Belchers\033[K" + kLineEnd;
  text += std::string("\033[K") + kLineEnd;
  text += std::string("\033[0;34m\033[47m") + kHeader + "\033[K" + kLineEnd;
  for (int i = 0; i < kRankedPlayers; ++i) text += EntryLine(table.Entries[i], ansi) + kLineEnd;
  text += kLineEnd;
  // Keeps the last colour from running into whatever is shown next.
  text += "\033[0m";
  return text;
}
